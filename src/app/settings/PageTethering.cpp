/*
 * Builds the three tabs of the page and ties the life of two table models to what is on screen.
 * Entering or leaving the page, switching a tab and attaching a database all end in openTables(),
 * which works out from m_shown, m_db and the current tab which models should exist; showRights()
 * and showAlarmTexts() then create or drop them. The settings themselves live in the widgets and
 * are read out in one go by colleagueSettings(). Changes made by the program through setActive()
 * do not come back as activeClicked.
 */
#include "app/settings/PageTethering.h"

#include "app/settings/PageUserSettings.h"
#include "base/Error.h"
#include "base/Prompter.h"
#include "colleagues/TethTables.h"
#include "data/DbConnection.h"
#include "widgets/Controls.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace qvn {

using namespace controls;

// The tabs are built before anything is connected: the tab functions set the widget pointers that
// the connections and openTables() use, and adding the first tab already changes the current one.
// "Aktiv" is connected by clicked, which setChecked() does not emit, so only the user's own
// switching is reported. The other two boxes use toggled and also report changes made by the
// program.
PageTethering::PageTethering(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("TSTethering"));
    PCTethering = new QTabWidget(this);
    PCTethering->setObjectName(QStringLiteral("PCTethering"));
    PCTethering->addTab(connectionTab(), QStringLiteral("Verbindung"));
    PCTethering->addTab(rightsTab(), QStringLiteral("Berechtigungen"));
    PCTethering->addTab(alarmTab(), QStringLiteral("Alarme"));
    (new QVBoxLayout(this))->addWidget(PCTethering);
    connect(PCTethering, &QTabWidget::currentChanged, this,
            [this] { guarded([this] { openTables(); }); });
    connect(CBTethering, &QCheckBox::clicked, this, &PageTethering::activeClicked);
    connect(CBTethDebug, &QCheckBox::toggled, this, &PageTethering::diagnosticsToggled);
    connect(CBTethAlarmierung, &QCheckBox::toggled, this, &PageTethering::alarmsToggled);
}

// Defined here, where the table classes are complete types, as the unique_ptr members need them to
// delete their objects.
PageTethering::~PageTethering() = default;

// Both models are dropped before m_db changes, since they were built on the former connection and
// openTables() leaves a model alone that already exists.
void PageTethering::attach(DbConnection* db) {
    showRights(false);
    showAlarmTexts(false);
    m_db = db;
    openTables();
}

void PageTethering::pageEntered() {
    m_shown = true;
    openTables();
}

void PageTethering::pageLeft() {
    m_shown = false;
    openTables();
}

// Can be called at any time and repeatedly, as the two show functions do nothing when their model
// is already in the wanted state. With the page shown, the database open and "Verbindung" as
// current tab, the rights are opened and the alarm texts closed.
void PageTethering::openTables() {
    const bool open = m_shown && m_db && m_db->isOpen();
    showRights(open);
    showAlarmTexts(open && PCTethering->currentWidget() == TSTethAlarme);
}

// The model's existence is the open state, so a repeated call returns at once. Switching on needs
// an open m_db, which openTables() has checked.
void PageTethering::showRights(bool on) {
    if (on == bool(m_rights))
        return;
    if (!on) {
        // The view lets go of the model before the model is deleted.
        GridTethBerechtigungen->setModel(nullptr);
        m_rights.reset();
        updateDeleteButton();
        return;
    }
    m_rights = std::make_unique<TethRightsTable>(*m_db);
    GridTethBerechtigungen->setModel(m_rights.get());
    const QStringList shown = TethRightsTable::shownFields();
    for (int c = 0; c < m_rights->columnCount(); ++c)
        GridTethBerechtigungen->setColumnHidden(c,
                                                !shown.contains(m_rights->record().fieldName(c)));
    // The table keeps its fields in another order than the grid shows them.
    QHeaderView* header = GridTethBerechtigungen->horizontalHeader();
    // Moves each shown field to its place, counted from the left. With fields A, B, C and the
    // shown order C, A, the first step moves C from place 2 to 0, giving C, A, B, and the second
    // finds A already at 1. The place is looked up anew each time, because earlier moves shift the
    // columns.
    for (int i = 0; i < shown.size(); ++i)
        header->moveSection(header->visualIndex(m_rights->fieldIndex(shown[i])), i);
    GridTethBerechtigungen->horizontalHeader()->setSectionResizeMode(
        m_rights->fieldIndex(QStringLiteral("ManagerText")), QHeaderView::Stretch);
    // setModel() gives the view a new selection model, so this connection has to be made again for
    // each new table and only after setModel().
    connect(GridTethBerechtigungen->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &PageTethering::updateDeleteButton);
    // A reset clears the current row without a currentRowChanged signal, so the button has to
    // follow the reset as well. Connected after setModel(), this runs when the selection has
    // already been cleared.
    connect(m_rights.get(), &QAbstractItemModel::modelReset, this,
            &PageTethering::updateDeleteButton);
    updateDeleteButton();
}

// Works like showRights(): the model's existence is the state, and the view releases it before it
// is deleted.
void PageTethering::showAlarmTexts(bool on) {
    if (on == bool(m_alarmTexts))
        return;
    if (!on) {
        GridTethAlarme->setModel(nullptr);
        m_alarmTexts.reset();
        return;
    }
    m_alarmTexts = std::make_unique<TethAlarmTexts>(*m_db);
    GridTethAlarme->setModel(m_alarmTexts.get());
    GridTethAlarme->horizontalHeader()->setStretchLastSection(true);
}

// Deleting needs an open table and a current row. rightsTab() calls this while no table is open
// yet, which gives the button its disabled state and the matching hint.
void PageTethering::updateDeleteButton() {
    const bool can = m_rights && GridTethBerechtigungen->currentIndex().isValid();
    ButTethLoeschen->setEnabled(can);
    ButTethLoeschen->setToolTip(
        can ? QStringLiteral("Den gewählten Teilnehmer aus der Liste löschen")
            : QStringLiteral("Wählen Sie zuerst einen Teilnehmer aus."));
}

// The question comes last in the condition, so nothing is asked when there is no row to delete. A
// failed removal throws with the database's message, so callers need to handle an Error, as the
// button and the delete key do through guarded().
void PageTethering::deleteColleague() {
    const QModelIndex current = GridTethBerechtigungen->currentIndex();
    if (!m_rights || !current.isValid() || !confirm(QStringLiteral("Datensatz löschen?")))
        return;
    if (!m_rights->removeRow(current.row()))
        throw Error(QStringLiteral("Der Teilnehmer konnte nicht gelöscht werden: %1")
                        .arg(m_rights->lastError().text()));
    // Reads the table again; the reset that goes with it also updates the delete button.
    m_rights->select();
}

void PageTethering::showStatus(const QString& problem) {
    LabTethStatus->setText(problem);
    LabTethStatus->setVisible(!problem.isEmpty());
}

// A snapshot of the widgets as they stand, without any check: the port is handed on as text, and
// empty fields come out as empty strings. Whoever uses the values has to judge whether they are
// complete.
ColleagueSettings PageTethering::colleagueSettings() const {
    ColleagueSettings s;
    s.active = CBTethering->isChecked();
    s.alarms = CBTethAlarmierung->isChecked();
    s.diagnostics = CBTethDebug->isChecked();
    s.name = EdiTethName->text();
    s.vorname = EdiTethVorname->text();
    s.nebenstelle = EdiTethNumber->text();
    s.password = EdiTethPasswort->text();
    s.group = EdiTethGruppe->text();
    s.multicast = EdiTethMulticast->text();
    s.port = EdiTethPort->text();
    s.adapter = EdiTethAdapter->text();
    s.peers = EdiTethPeers->text();
    return s;
}

// Unchecking by setChecked() emits no activeClicked, so the refusal does not look like a switch
// made by the user. With the name filled in and the other two parts empty, the focus goes to
// "Vorname"; with all three filled it stays where it is.
void PageTethering::refuseIncompleteIdentity(const QString& why) {
    CBTethering->setChecked(false);
    for (QLineEdit* part : {EdiTethName, EdiTethVorname, EdiTethNumber}) {
        if (part->text().isEmpty()) {
            part->setFocus();
            break;
        }
    }
    showStatus(why);
}

void PageTethering::setActive(bool on) {
    CBTethering->setChecked(on);
}

// Setting the text also triggers the check for the preset password, so the warning label follows a
// password set by the program.
void PageTethering::setGroupPassword(const QString& password) {
    EdiTethPasswort->setText(password);
}

// Only locks or unlocks the box. Its check mark stays, so colleagueSettings() still reports alarms
// as on when a checked box is locked.
void PageTethering::setAlarmsSwitchable(bool on) {
    CBTethAlarmierung->setEnabled(on);
}

// The tab is hidden, not removed, so its widgets stay valid. If it was the current tab, Qt selects
// another one and the tab signal lets openTables() close the alarm texts.
void PageTethering::showAlarmTab(bool on) {
    PCTethering->setTabVisible(PCTethering->indexOf(TSTethAlarme), on);
}

// Creates the widgets of the tab first and then places them in the form rows. The page widget gets
// no parent here; addTab() in the constructor takes it over.
QWidget* PageTethering::connectionTab() {
    QWidget* tab = page("TSTethVerbindung");
    auto* layout = new QVBoxLayout(tab);
    QGroupBox* network = group(tab, "GBTethVerbindung", QStringLiteral("Verbindung"));
    auto* form = new QFormLayout(network);
    CBTethering = check(network, "CBTethering", QStringLiteral("Aktiv"));
    LabTethStatus = label(network, QString());
    LabTethStatus->setObjectName(QStringLiteral("LabTethStatus"));
    LabTethStatus->setStyleSheet(QStringLiteral("color: #b00000;"));
    LabTethStatus->setWordWrap(true);
    // Hidden until showStatus() has a problem to show.
    LabTethStatus->hide();
    EdiTethGruppe = edit(network, "EdiTethGruppe");
    EdiTethPasswort = passwordEdit(network, "EdiTethPasswort");
    CBTethGruppe = combo(network, "CBTethGruppe", {PresetGroup});
    CBTethPasswort = combo(network, "CBTethPasswort", {PresetPassword});
    LabTethPresetPassword =
        label(network, QStringLiteral("Achtung: Das voreingestellte Passwort ist allgemein "
                                      "bekannt. Vergeben Sie der Gruppe ein eigenes Passwort."));
    LabTethPresetPassword->setObjectName(QStringLiteral("LabTethPresetPassword"));
    LabTethPresetPassword->setStyleSheet(QStringLiteral("color: #b00000;"));
    LabTethPresetPassword->setWordWrap(true);
    LabTethPresetPassword->hide();
    // textChanged also fires for setText(), so the warning reacts to typing, to a picked preset
    // and to a password set by the program. The comparison is exact: one more letter or another
    // case hides it.
    connect(EdiTethPasswort, &QLineEdit::textChanged, this, [this](const QString& text) {
        LabTethPresetPassword->setVisible(text == PresetPassword);
    });
    CBTethDebug = check(network, "CBTethDebug", QStringLiteral("Debug"));
    EdiTethMulticast = edit(network, "EdiTethMulticast", QStringLiteral("239.255.43.21"));
    EdiTethPort = digitEdit(network, "EdiTethPort", QStringLiteral("45454"));
    EdiTethAdapter = edit(network, "EdiTethAdapter");
    // A placeholder is only a hint in an empty field. colleagueSettings() hands on an empty string
    // for it, not this text; the same goes for the peers below.
    EdiTethAdapter->setPlaceholderText(QStringLiteral("alle IPv4-Netzwerkadapter"));
    EdiTethPeers = edit(network, "EdiTethPeers");
    EdiTethPeers->setPlaceholderText(QStringLiteral("Adressen, durch Komma getrennt"));
    form->addRow(CBTethering);
    form->addRow(LabTethStatus);
    form->addRow(QStringLiteral("Gruppe:"), withPresets(network, EdiTethGruppe, CBTethGruppe));
    form->addRow(QStringLiteral("Passwort:"),
                 withPresets(network, EdiTethPasswort, CBTethPasswort));
    form->addRow(LabTethPresetPassword);
    form->addRow(CBTethDebug);
    form->addRow(QStringLiteral("Multicast-Adresse:"), EdiTethMulticast);
    form->addRow(QStringLiteral("Port:"), EdiTethPort);
    form->addRow(QStringLiteral("Netzwerkadapter:"), EdiTethAdapter);
    form->addRow(QStringLiteral("Weitere Teilnehmer:"), EdiTethPeers);
    layout->addWidget(network);

    QGroupBox* identity = group(tab, "GBTethIdentitaet", QStringLiteral("Identifizierung"));
    auto* identityForm = new QFormLayout(identity);
    // These three fields are the ones refuseIncompleteIdentity() goes through, in this order.
    EdiTethName = edit(identity, "EdiTethName");
    EdiTethVorname = edit(identity, "EdiTethVorname");
    EdiTethNumber = edit(identity, "EdiTethNumber");
    identityForm->addRow(QStringLiteral("Name:"), EdiTethName);
    identityForm->addRow(QStringLiteral("Vorname:"), EdiTethVorname);
    identityForm->addRow(QStringLiteral("Nebenstelle:"), EdiTethNumber);
    identityForm->addRow(label(identity, QStringLiteral("Hinweis! Die Daten der Identifizierung "
                                                        "müssen in der Gruppe eindeutig sein! ")));
    layout->addWidget(identity);

    QGroupBox* alarms = group(tab, "GBTethAlarmierung", QStringLiteral("Alarmierung"));
    CBTethAlarmierung = check(alarms, "CBTethAlarmierung", QStringLiteral("Aktiv"));
    (new QVBoxLayout(alarms))->addWidget(CBTethAlarmierung);
    layout->addWidget(alarms);
    layout->addStretch();
    return tab;
}

// Moves both widgets into a new container, which can then be added as one form row. The copy goes
// one way: text typed into the edit does not change the combo box.
QWidget* PageTethering::withPresets(QWidget* parent, QLineEdit* edit, QComboBox* presets) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    edit->setParent(box);
    presets->setParent(box);
    // Only the drop-down button of the presets shows beside the edit.
    presets->setFixedWidth(presets->sizeHint().height());
    row->addWidget(edit, 1);
    row->addWidget(presets);
    // activated fires on every pick by the user, even of the entry already selected, so a preset
    // can be put back after the edit was changed. With the edit as context, the connection ends
    // when the edit is deleted.
    connect(presets, &QComboBox::activated, edit,
            [edit, presets](int index) { edit->setText(presets->itemText(index)); });
    return box;
}

// The button and the delete key share one action. The closing updateDeleteButton() needs both the
// grid and the button, so it has to stay behind their creation.
QWidget* PageTethering::rightsTab() {
    TSTethBerechtigungen = page("TSTethBerechtigungen");
    auto* layout = new QVBoxLayout(TSTethBerechtigungen);
    layout->addWidget(label(TSTethBerechtigungen,
                            QStringLiteral("Definieren Sie hier, welchen Teilnehmer Sie an welchem "
                                           "Leistungsmerkmal teilnehmen lassen wollen.")));
    GridTethBerechtigungen = new QTableView(TSTethBerechtigungen);
    GridTethBerechtigungen->setObjectName(QStringLiteral("GridTethBerechtigungen"));
    // Whole rows and one at a time, so that the current index stands for the one colleague to
    // delete.
    GridTethBerechtigungen->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridTethBerechtigungen->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(GridTethBerechtigungen, 1);
    ButTethLoeschen = button(TSTethBerechtigungen, "ButTethLoeschen", QStringLiteral("Löschen"));
    // deleteColleague() can throw, and an exception must not leave a Qt slot, so the call runs
    // through guarded().
    const auto remove = [this] {
        guarded([this] { deleteColleague(); });
    };
    connect(ButTethLoeschen, &QPushButton::clicked, this, remove);
    // The grid's own delete key does the same.
    auto* deleteKey = new QAction(GridTethBerechtigungen);
    deleteKey->setShortcut(QKeySequence::Delete);
    // The key works only while the grid itself has the focus; Delete pressed in another field of
    // the page does not touch the list.
    deleteKey->setShortcutContext(Qt::WidgetShortcut);
    GridTethBerechtigungen->addAction(deleteKey);
    connect(deleteKey, &QAction::triggered, this, remove);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButTethLoeschen);
    layout->addLayout(buttons);
    updateDeleteButton();
    return TSTethBerechtigungen;
}

// Builds the alarm key choice and the empty grid; showAlarmTexts() gives the grid its model when
// the tab becomes current.
QWidget* PageTethering::alarmTab() {
    TSTethAlarme = page("TSTethAlarme");
    auto* layout = new QVBoxLayout(TSTethAlarme);
    QGroupBox* key = group(TSTethAlarme, "GBAlarmkey", QStringLiteral("Alarmkey"));
    auto* keyLayout = new QVBoxLayout(key);
    keyLayout->addWidget(label(key, QStringLiteral("Wählen sie hier den gewünschten Alarmkey für "
                                                   "das auslösen des Alarms \"Hilfe\" aus.")));
    // The list is handed 13 names: F1 to F12 and "KEIN" for no key. The last one is added to the
    // returned copy, so other users of functionKeyNames() do not get it.
    CBAlarmKey = combo(key, "CBAlarmKey", functionKeyNames() << QStringLiteral("KEIN"),
                       QStringLiteral("F11"));
    keyLayout->addWidget(CBAlarmKey);
    EdiAlarmKeyStore = edit(key, "EdiAlarmKeyStore", QStringLiteral("122"));
    // Hidden and in no layout, the field is still a child of the group. Picking a key in the list
    // does not change its text here.
    EdiAlarmKeyStore->hide();
    layout->addWidget(key);
    GridTethAlarme = new QTableView(TSTethAlarme);
    GridTethAlarme->setObjectName(QStringLiteral("GridTethAlarme"));
    layout->addWidget(GridTethAlarme, 1);
    return TSTethAlarme;
}

} // namespace qvn

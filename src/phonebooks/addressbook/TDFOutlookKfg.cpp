/*
 * Builds the form that edits the QVNOutlook profiles and hands the current one to the check
 * window. The two page builders create the widgets and bind them to columns of the current row;
 * after that, signals from the widgets and from row changes lead to updateControls() and
 * updatePasswordWarning(), which derive what is visible and enabled from the values. The check
 * window asks for the profile through a callback into this form, so the form has to outlive it.
 * The form's own adapter serves to choose a folder, while readings run on the check window's
 * adapter.
 */
#include "phonebooks/addressbook/TDFOutlookKfg.h"

#include "base/Prompter.h"
#include "phonebooks/addressbook/CardDavClient.h"
#include "phonebooks/forms/ConnectionRows.h"
#include "phonebooks/forms/MappingEditor.h"
#include "phonebooks/forms/ToolButton.h"
#include "widgets/Controls.h"
#include "widgets/RadioGroup.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvn {

using namespace controls;

TDFOutlookKfg::TDFOutlookKfg(DbConnection& programData, DbConnection& journal,
                             ConnectionSecrets* secrets, QWidget* parent)
    : ConnectionForm(programData, QStringLiteral("QVNOutlook"), secrets,
                     QStringLiteral("Outlook Properties [Kontakte]"), parent)
    , HkOutlookAdapter(new THkOutlookAdapter(this))
    , m_journal(journal) {
    setObjectName(QStringLiteral("TDFOutlookKfg"));
    // The page builders create the widgets, so they must run before the connections below, which
    // use the pointers they set.
    PC->addTab(generalPage(), QStringLiteral("Allgemein"));
    PC->addTab(attributePage(), QStringLiteral("Attribute"));
    connect(DBCBDefaultFolder, &QCheckBox::toggled, this, &TDFOutlookKfg::updateControls);
    connect(DBEdiFolderID, &QLineEdit::textChanged, this, &TDFOutlookKfg::updatePasswordWarning);
    connect(EdiPasswort, &QLineEdit::textChanged, this, &TDFOutlookKfg::updatePasswordWarning);
    connect(&rows(), &ConnectionRows::rowChanged, this, &TDFOutlookKfg::updateControls);
    connect(ButSelectFolder, &QToolButton::clicked, this,
            [this] { guarded([this] { selectFolder(); }); });
    // toggled and textChanged report changes only, so the first state has to be set by hand.
    updateControls();
    // room for every row, the warning on a plain http:// password included
    resize(620, 600);
}

// The check window is a child of this form and calls currentProfile() on it. Closing it here lets
// its closeEvent() run while the form's members still exist, instead of leaving it to the deletion
// of children in the QWidget base.
TDFOutlookKfg::~TDFOutlookKfg() {
    closeCheckWindow();
}

QWidget* TDFOutlookKfg::generalPage() {
    QWidget* tab = page("TSAllgemein");
    QGroupBox* source = group(tab, "GBDatenquelle", QStringLiteral("Datenquelle"));
    DBCBDefaultFolder =
        check(source, "DBCBDefaultFolder", QStringLiteral("Standard-Kontaktordner"));
    // Shows which directory the checkbox stands for, the same path the adapter reads when
    // DefaultFolder is set.
    DBCBDefaultFolder->setToolTip(THkOutlookAdapter::defaultFolderPath());
    LabFolderID = label(source, QStringLiteral("Id:"));
    DBEdiFolderID = edit(source, "DBEdiFolderID");
    DBEdiFolderID->setToolTip(QStringLiteral("Eine .vcf-Datei, ein Ordner mit .vcf-Dateien oder "
                                             "die Adresse eines CardDAV-Adressbuchs"));
    ButSelectFolder = toolButton(source, "ButSelectFolder", QStringLiteral("..."),
                                 QStringLiteral("Kontaktordner auswählen ..."));
    DBEdiTimeout = digitEdit(source, "DBEdiTimeout", QString());
    DBEdiTimeout->setToolTip(QStringLiteral("Wartezeit auf Hostantwort"));
    EdiUsername = edit(source, "EdiUsername");
    EdiPasswort = passwordEdit(source, "EdiPasswort");
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(DBEdiFolderID, 1);
    folderRow->addWidget(ButSelectFolder);
    auto* form = new QFormLayout(source);
    form->addRow(DBCBDefaultFolder);
    form->addRow(LabFolderID, folderRow);
    form->addRow(QStringLiteral("&Timeout:"), DBEdiTimeout);
    form->addRow(QStringLiteral("&Username:"), EdiUsername);
    form->addRow(QStringLiteral("&Passwort:"), EdiPasswort);
    // The warning gets a row of its own inside the group; updatePasswordWarning() decides whether
    // it is seen.
    form->addRow(passwordWarning(source));

    // The captions stand in the order of the stored numbers: position 0 of Aktivierung asks after
    // every start and 1 waits for the user, position 0 of Modus rebuilds and 1 updates. Reordering
    // them would change the meaning of profiles already saved.
    DBRGAktImportOutlook =
        new TRadioGroup(QStringLiteral("DBRGAktImportOutlook"), QStringLiteral("Aktivierung"),
                        {QStringLiteral("Nach jedem Start nachfragen"),
                         QStringLiteral("Manuell - Benutzer aktiviert Import ")},
                        tab);
    DBRGModusImport =
        new TRadioGroup(QStringLiteral("DBRGModusImport"), QStringLiteral("Import-Modus"),
                        {QStringLiteral("Datenbestand neu anlegen"),
                         QStringLiteral("Datenbestand aktualisieren / ergänzen")},
                        tab);
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(source);
    layout->addWidget(DBRGAktImportOutlook);
    layout->addWidget(DBRGModusImport);
    // The help texts name the groups in angle brackets. Escaped, these appear as written;
    // unescaped, rich text would take them for tags and swallow them.
    for (const QString& text :
         {QStringLiteral("Definieren Sie unter <Datenquelle>, welche Kontakte aus Outlook "
                         "eingelesen werden sollen."),
          QStringLiteral("In <Aktivierung> entscheiden Sie, ob die Kontaktdaten nach jedem Start "
                         "oder nach Bedarf importiert werden."),
          QStringLiteral("Unter <Import-Modus> legen Sie fest, wie mit dem Datenbestand verfahren "
                         "wird.")}) {
        QLabel* help = label(tab, text.toHtmlEscaped());
        help->setWordWrap(true);
        layout->addWidget(help);
    }
    layout->addStretch();
    // The names are columns of QVNOutlook and must match them exactly. The password goes through a
    // binding of its own, and the radio groups are bound as integers.
    rows().bind(QStringLiteral("DefaultFolder"), DBCBDefaultFolder);
    rows().bind(QStringLiteral("FolderID"), DBEdiFolderID);
    rows().bind(QStringLiteral("Timeout"), DBEdiTimeout);
    rows().bind(QStringLiteral("Username"), EdiUsername);
    rows().bindPassword(QStringLiteral("Passwort"), EdiPasswort);
    rows().bindInteger(QStringLiteral("Aktivierung"), DBRGAktImportOutlook);
    rows().bindInteger(QStringLiteral("ModusImport"), DBRGModusImport);
    return tab;
}

QWidget* TDFOutlookKfg::attributePage() {
    QWidget* tab = page("TSAttribute");
    // Both lists hold eleven names in matching order, so an insertion in one needs its partner at
    // the same place in the other. The pairs are not always literal: Title stands opposite Anrede,
    // and Suffix opposite Titel.
    Mapping = new MappingEditor(
        rows(),
        {QStringLiteral("EntryID"), QStringLiteral("LastName"), QStringLiteral("FirstName"),
         QStringLiteral("Title"), QStringLiteral("Suffix"), QStringLiteral("CompanyName"),
         QStringLiteral("BusinessTelephoneNumber"), QStringLiteral("MobileTelephoneNumber"),
         QStringLiteral("HomeTelephoneNumber"), QStringLiteral("CreationTime"),
         QStringLiteral("LastModificationTime")},
        {QStringLiteral("UID"), QStringLiteral("Name"), QStringLiteral("Vorname"),
         QStringLiteral("Anrede"), QStringLiteral("Titel"), QStringLiteral("Firma"),
         QStringLiteral("Arbeit"), QStringLiteral("Mobil"), QStringLiteral("Privat"),
         QStringLiteral("Erstellt"), QStringLiteral("Editiert")},
        QStringLiteral("  Anzeige Attribute -> in Telefonbuch"),
        QStringLiteral("Hier erfolgt die Zuweisung der abzufragenden Outlook-Attribute zum "
                       "angezeigten Datenbankfeld des Telefonbuchs. Die Verfügbarkeit der hier "
                       "zur Auswahl stehenden Attribute muss zuvor überprüft werden!  "),
        tab);
    SBCopyAttribute = toolButton(tab, "SBCopyAttribute", QStringLiteral(">>"),
                                 QStringLiteral("Markierte Attribute übernehmen"));
    SBCopyDbFields = toolButton(tab, "SBCopyDbFields", QStringLiteral("<<"),
                                QStringLiteral("Markierte Datenbankfelder übernehmen"));
    // Both buttons use the same copySelected(); only the list whose selection is taken differs.
    connect(SBCopyAttribute, &QToolButton::clicked, this,
            [this] { Mapping->copySelected(Mapping->ListBoxAttributes); });
    connect(SBCopyDbFields, &QToolButton::clicked, this,
            [this] { Mapping->copySelected(Mapping->ListBoxDbFields); });
    auto* copyRow = new QHBoxLayout;
    copyRow->addWidget(SBCopyAttribute);
    copyRow->addStretch();
    copyRow->addWidget(SBCopyDbFields);
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(Mapping, 1);
    layout->addLayout(copyRow);
    return tab;
}

// Runs on a toggle of the checkbox and on each change of row, so it must set every state both ways
// and not rely on the previous one. The adapter's DefaultFolder is kept in step with the checkbox.
void TDFOutlookKfg::updateControls() {
    const bool standard = DBCBDefaultFolder->isChecked();
    ButSelectFolder->setVisible(!standard);
    DBEdiFolderID->setEnabled(!standard);
    LabFolderID->setEnabled(!standard);
    HkOutlookAdapter->DefaultFolder = standard ? 1 : 0;
    DBEdiConnection->setReadOnly(!rows().isInserting());
    // Needed here too, because the checkbox alone can show or hide the warning without either text
    // changing.
    updatePasswordWarning();
}

// Icon and text share one parent widget, so a single setVisible() switches both.
QWidget* TDFOutlookKfg::passwordWarning(QWidget* parent) {
    PanPasswortKlartext = new QWidget(parent);
    PanPasswortKlartext->setObjectName(QStringLiteral("PanPasswortKlartext"));
    auto* icon = new QLabel(PanPasswortKlartext);
    const int size = style()->pixelMetric(QStyle::PM_SmallIconSize);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(size, size));
    LabPasswortKlartext = label(PanPasswortKlartext, carddav::passwordInClearWarning());
    LabPasswortKlartext->setObjectName(QStringLiteral("LabPasswortKlartext"));
    // the text breaks where it is written
    LabPasswortKlartext->setWordWrap(false);
    auto* row = new QHBoxLayout(PanPasswortKlartext);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(LabPasswortKlartext, 1);
    return PanPasswortKlartext;
}

void TDFOutlookKfg::updatePasswordWarning() {
    PanPasswortKlartext->setVisible(
        !DBCBDefaultFolder->isChecked() &&
        carddav::passwordTravelsInClear(DBEdiFolderID->text(), EdiPasswort->text()));
}

void TDFOutlookKfg::selectFolder() {
    // The adapter opens its dialog at the folder typed so far, without surrounding blanks. If the
    // dialog is cancelled, the edit and the row stay as they were.
    HkOutlookAdapter->FolderID = DBEdiFolderID->text().trimmed();
    if (!HkOutlookAdapter->GetFolderID())
        return;
    const QString chosen = HkOutlookAdapter->FolderID;
    // setText() emits textChanged, which refreshes the password warning, but not textEdited; the
    // row gets the value explicitly through setField().
    DBEdiFolderID->setText(chosen);
    rows().setField(QStringLiteral("FolderID"), chosen);
    // Logged only while a check window exists. For /home/contacts the length line gives 14.
    if (m_check) {
        m_check->log().line(QStringLiteral(" FolderID: ") + chosen);
        m_check->log().line(QStringLiteral(" Länge: ") + QString::number(chosen.size()));
    }
}

// The row is read without ConnectionSecrets, so the password is taken from its edit, which also
// covers one typed but not yet saved. The const_cast is there because rows() is called on a
// non-const form.
OutlookProfile TDFOutlookKfg::currentProfile() const {
    OutlookProfile p =
        OutlookProfile::fromRecord(const_cast<TDFOutlookKfg*>(this)->rows().record(), nullptr);
    p.password = EdiPasswort->text();
    return p;
}

// Returns false only if the user declines to disconnect. Consent stops the reading at once, and a
// running CardDAV fetch then reports its end as incomplete before this returns.
bool TDFOutlookKfg::mayNavigate() {
    if (!m_check || !m_check->isVisible() || !m_check->adapter().Active())
        return true;
    if (!confirm(QStringLiteral("Es besteht noch eine Outlook-Verbindung!\nSoll diese nun "
                                "getrennt werden?")))
        return false;
    m_check->adapter().setActive(false);
    return true;
}

void TDFOutlookKfg::closeCheckWindow() {
    if (m_check)
        m_check->close();
}

// A closed window deletes itself and the QPointer turns null, so the next call builds a new one
// with an empty log. A window still open is kept with its log and only placed and raised again.
void TDFOutlookKfg::openCheckWindow() {
    if (!m_check) {
        m_check = new TDFOutlookChk(
            m_journal, [this] { return currentProfile(); }, this);
        m_check->setAttribute(Qt::WA_DeleteOnClose);
    }
    placeBeside(m_check);
    m_check->show();
    m_check->raise();
}

} // namespace qvn

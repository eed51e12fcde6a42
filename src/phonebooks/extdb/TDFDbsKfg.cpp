#include "phonebooks/extdb/TDFDbsKfg.h"

#include "base/Prompter.h"
#include "phonebooks/forms/ConnectionRows.h"
#include "phonebooks/forms/MappingEditor.h"
#include "phonebooks/forms/ToolButton.h"
#include "widgets/Controls.h"
#include "widgets/RadioGroup.h"

#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvn {

using namespace controls;

namespace {

// Stored texts of the "Modus" column, in the order of the radio buttons: index 1 is "Remote", the
// text DbsSettings::fromRecord compares with and the index showModePage tests. Changing the order
// here or there breaks that match.
const QStringList Modes{QStringLiteral("Local"), QStringLiteral("Remote")};

} // namespace

// The pages must be built before the signals are connected and showModePage runs, since
// generalPage creates the radio group and the tabs they use.
TDFDbsKfg::TDFDbsKfg(DbConnection& programData, DbConnection& memory, ConnectionSecrets* secrets,
                     DbsLogInAsker askLogIn, QWidget* parent)
    : ConnectionForm(programData, QStringLiteral("QVNDbs"), secrets,
                     QStringLiteral("DBS Properties"), parent)
    , m_memory(memory)
    , m_askLogIn(std::move(askLogIn)) {
    setObjectName(QStringLiteral("TDFDbsKfg"));
    DBCBTyp = combo(this, "DBCBTyp", {QStringLiteral("DBIsam")});
    addToToolbar(DBCBTyp, QStringLiteral("Typ:"));
    rows().bind(QStringLiteral("Typ"), DBCBTyp);
    PC->addTab(generalPage(), QStringLiteral("Allgemein"));
    PC->addTab(sqlPage(), QStringLiteral("SQL"));
    const QStringList fields{QStringLiteral("Anrede"), QStringLiteral("Titel"),
                             QStringLiteral("Name"),   QStringLiteral("Vorname"),
                             QStringLiteral("Arbeit"), QStringLiteral("Mobil"),
                             QStringLiteral("Privat")};
    Mapping = new MappingEditor(
        rows(), fields, fields, QStringLiteral("  Anzeige Attribute -> in Telefonbuch"),
        QStringLiteral("Hier erfolgt die Zuweisung der abzufragenden DBS-Attribute zum "
                       "angezeigten Datenbankfeld des Telefonbuchs. Die Verfügbarkeit der hier "
                       "zur Auswahl stehenden Attribute muss zuvor überprüft werden!  "));
    PC->addTab(Mapping, QStringLiteral("Attribute"));
    // The mode can change in two ways, by a click on the radio group or by a move to another row,
    // so both lead to showModePage. The direct call below sets the starting state without waiting
    // for a signal.
    connect(DBRGAnbindung, &TRadioGroup::itemIndexChanged, this, &TDFDbsKfg::showModePage);
    connect(&rows(), &ConnectionRows::rowChanged, this, &TDFDbsKfg::showModePage);
    showModePage();
    resize(620, 520);
}

// The check window calls back into currentSettings, so it is closed while this object is still
// whole. Inside a destructor the virtual call resolves to this class's own closeCheckWindow.
TDFDbsKfg::~TDFDbsKfg() {
    closeCheckWindow();
}

// Both mode pages are added to the tab widget here and stay in it; showModePage later only
// switches their visibility. TSLocal and TSRemote are kept so that it can find their tabs.
QWidget* TDFDbsKfg::generalPage() {
    QWidget* tab = page("TSAllgemein");
    DBRGAnbindung = new TRadioGroup(
        QStringLiteral("DBRGAnbindung"), QStringLiteral("Anbindung"),
        {QStringLiteral("Local (Single/Multi-User)"), QStringLiteral("Remote (Client /Server)")},
        tab);
    rows().bind(QStringLiteral("Modus"), DBRGAnbindung, Modes);
    PCAnbindung = new QTabWidget(tab);
    PCAnbindung->setObjectName(QStringLiteral("PCAnbindung"));
    TSLocal = localPage();
    TSRemote = remotePage();
    PCAnbindung->addTab(TSLocal, QStringLiteral("Local"));
    PCAnbindung->addTab(TSRemote, QStringLiteral("Remote"));
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(DBRGAnbindung);
    layout->addWidget(PCAnbindung, 1);
    return tab;
}

QWidget* TDFDbsKfg::localPage() {
    QWidget* tab = page("TSLocal");
    QGroupBox* database = group(tab, "GBDatenbank", QStringLiteral("Verzeichnis Datenbank"));
    DBEdiDirectoryDBIsam = edit(database, "DBEdiDirectoryDBIsam");
    SBDirectoryDBIsam = toolButton(database, "SBDirectoryDBIsam", QStringLiteral("..."),
                                   QStringLiteral("Datenbankverzeichnis auswählen ..."));
    FileListBoxDBIsam = new QListWidget(database);
    FileListBoxDBIsam->setObjectName(QStringLiteral("FileListBoxDBIsam"));
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(DBEdiDirectoryDBIsam, 1);
    folderRow->addWidget(SBDirectoryDBIsam);
    auto* databaseLayout = new QVBoxLayout(database);
    databaseLayout->addLayout(folderRow);
    databaseLayout->addWidget(FileListBoxDBIsam, 1);

    DBEdiPrivatDirDBIsam = edit(tab, "DBEdiPrivatDirDBIsam");
    SBPrivatDirDBIsam = toolButton(tab, "SBPrivatDirDBIsam", QStringLiteral("..."),
                                   QStringLiteral("Privatverzeichnis (Temp-Ordner) auswählen ..."));
    // SQLite has no folder of its own per connection: a local connection keeps its
    // temporary data in memory, so the stored folder is shown but has nothing to do
    const QString noPrivateFolder =
        QStringLiteral("Nicht benötigt: eine lokale Verbindung hält ihre temporären Daten im "
                       "Arbeitsspeicher, nicht in einem Ordner");
    DBEdiPrivatDirDBIsam->setEnabled(false);
    DBEdiPrivatDirDBIsam->setToolTip(noPrivateFolder);
    SBPrivatDirDBIsam->setEnabled(false);
    SBPrivatDirDBIsam->setToolTip(noPrivateFolder);
    auto* privateRow = new QHBoxLayout;
    privateRow->addWidget(DBEdiPrivatDirDBIsam, 1);
    privateRow->addWidget(SBPrivatDirDBIsam);

    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(database, 1);
    layout->addWidget(label(tab, QStringLiteral("Verzeichnis Privat (Temp-Ordner)")));
    layout->addLayout(privateRow);
    rows().bind(QStringLiteral("Datenbankverzeichnis"), DBEdiDirectoryDBIsam);
    rows().bind(QStringLiteral("Privatverzeichnis"), DBEdiPrivatDirDBIsam);
    for (QLineEdit* folder : {DBEdiDirectoryDBIsam, DBEdiPrivatDirDBIsam})
        connect(folder, &QLineEdit::textChanged, this, &TDFDbsKfg::listDatabaseFiles);
    connect(SBDirectoryDBIsam, &QToolButton::clicked, this, [this] {
        pickFolder(DBEdiDirectoryDBIsam, QStringLiteral("Datenbankverzeichnis"),
                   QStringLiteral("Datenbankverzeichnis auswählen ..."));
    });
    return tab;
}

QWidget* TDFDbsKfg::remotePage() {
    QWidget* tab = page("TSRemote");
    QGroupBox* server = group(tab, "GBServer", QStringLiteral("Server"));
    auto* form = new QFormLayout(server);
    EdiHost = edit(server, "EdiHost");
    EdiLocalHost = edit(server, "EdiLocalHost");
    // A port left blank is read as 5432 by DbsSettings::fromRecord.
    EdiPort = digitEdit(server, "EdiPort", QString());
    EdiTimeout = digitEdit(server, "EdiTimeout", QString());
    EdiUsername = edit(server, "EdiUsername");
    EdiPasswort = passwordEdit(server, "EdiPasswort");
    form->addRow(QStringLiteral("&Name / IP:"), EdiHost);
    form->addRow(QStringLiteral("&Localhost Name/IP:"), EdiLocalHost);
    form->addRow(QStringLiteral("P&ort:"), EdiPort);
    form->addRow(QStringLiteral("&Timeout:"), EdiTimeout);
    form->addRow(QStringLiteral("&Username:"), EdiUsername);
    form->addRow(QStringLiteral("&Passwort:"), EdiPasswort);
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(server);
    layout->addStretch();
    rows().bind(QStringLiteral("Host"), EdiHost);
    rows().bind(QStringLiteral("LocalHost"), EdiLocalHost);
    rows().bind(QStringLiteral("Port"), EdiPort);
    rows().bind(QStringLiteral("Timeout"), EdiTimeout);
    rows().bind(QStringLiteral("Username"), EdiUsername);
    // Bound through bindPassword and not bind, which keeps the password apart from the plain
    // columns.
    rows().bindPassword(QStringLiteral("Passwort"), EdiPasswort);
    return tab;
}

// The check window refuses to search unless this statement contains ":SearchString".
QWidget* TDFDbsKfg::sqlPage() {
    QWidget* tab = page("TSSql");
    DBMemoSql = new QPlainTextEdit(tab);
    DBMemoSql->setObjectName(QStringLiteral("DBMemoSql"));
    (new QVBoxLayout(tab))->addWidget(DBMemoSql);
    rows().bind(QStringLiteral("SQL"), DBMemoSql);
    return tab;
}

void TDFDbsKfg::showModePage() {
    const bool remote = DBRGAnbindung->itemIndex() == 1;
    // Hiding a tab instead of removing it keeps its controls in place and their bindings intact,
    // so switching the mode back and forth loses no input.
    PCAnbindung->setTabVisible(PCAnbindung->indexOf(TSLocal), !remote);
    PCAnbindung->setTabVisible(PCAnbindung->indexOf(TSRemote), remote);
    PCAnbindung->setCurrentWidget(remote ? TSRemote : TSLocal);
}

// Refills the list from the folder as it is typed. A folder that does not exist simply gives an
// empty list.
void TDFDbsKfg::listDatabaseFiles() {
    FileListBoxDBIsam->clear();
    const QString folder = DBEdiDirectoryDBIsam->text().trimmed();
    // An empty path would make QDir list the program's working directory, hence the test.
    if (!folder.isEmpty())
        FileListBoxDBIsam->addItems(QDir(folder).entryList(QDir::Files, QDir::Name));
}

// Offers the present folder as the starting point; cancelling changes neither the edit nor the
// row.
void TDFDbsKfg::pickFolder(QLineEdit* edit, const QString& field, const QString& caption) {
    const std::optional<QString> chosen = prompter().pickFolder(caption, edit->text().trimmed());
    if (!chosen)
        return;
    // setText emits textChanged, which refreshes the file list, but not textEdited as typing does.
    // The row's field is therefore written explicitly in the next step.
    edit->setText(*chosen);
    rows().setField(field, *chosen);
}

// Reads the row without a credential store and then takes the password from the edit, so a
// password that was just typed and not yet saved can be tested. The cast is needed only because
// rows() is not const.
DbsSettings TDFDbsKfg::currentSettings() const {
    DbsSettings s = DbsSettings::fromRecord(const_cast<TDFDbsKfg*>(this)->rows().record(), nullptr);
    s.password = EdiPasswort->text();
    return s;
}

bool TDFDbsKfg::mayNavigate() {
    if (!m_check || !m_check->isVisible() || !m_check->isConnected())
        return true;
    if (!confirm(QStringLiteral("Es besteht noch eine Datenbank-Verbindung!\nSoll diese nun "
                                "getrennt werden?")))
        return false;
    m_check->disconnectNow();
    return true;
}

// m_check is a QPointer and turns null once the window is deleted, so calling this again, or
// without a window, does nothing.
void TDFDbsKfg::closeCheckWindow() {
    if (m_check)
        m_check->close();
}

// Reuses the window while it exists. Closing it deletes it, which clears m_check, and the next
// call then builds a new one.
void TDFDbsKfg::openCheckWindow() {
    if (!m_check) {
        // m_askLogIn is copied and not moved, because a window opened later needs it again.
        m_check = new TDFDbsChk(
            m_memory, [this] { return currentSettings(); }, m_askLogIn, this);
        m_check->setAttribute(Qt::WA_DeleteOnClose);
    }
    placeBeside(m_check);
    m_check->show();
    m_check->raise();
}

} // namespace qvn

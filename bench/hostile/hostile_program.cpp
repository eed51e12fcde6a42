// The user's Quorvin for the hostile-network harness: the program object main.cpp builds, with a
// probe beside it, in a process the harness can kill when it hangs. qvn_hostile_program <group>
// <password> <beacon port> <loads>, where <loads> names the outside phonebooks it is given
// ("ldaps=PORT,pg=PORT,carddav=PORT" or "-").
//
// It prints, each line with the steady clock in milliseconds first (the same clock in every
// process of the host), so the harness can time what it sees against what it did:
//   seeded <contacts>     the caller's contact and the connections are stored
//   listening <port>      the colleague channel server listens
//   paired <n>            colleagues paired
//   contact               the call window shows the incoming caller's contact
//   searched / imported <failures> / alarmed   the phonebook search, the address-book import or
//                         the help alarm has returned
//   message <text>        a box the program would have shown
// Commands on its input: "search <text>", "import", "alarm", "stall-reset" and "stall"
// (answered "stall <longest ms> <ongoing ms>" from a thread of its own, so a frozen event loop
// is still measured).
#include "HostileClock.h"
#include "PhonebookData.h"
#include "PhonebookServers.h"
#include "ScriptedPrompter.h"

#include "app/QuorvinProgram.h"
#include "app/SingleInstance.h"
#include "app/mainform/TMainForm.h"
#include "base/Prompter.h"
#include "base/RuntimeFolder.h"
#include "callwindow/TCallWindowForm.h"
#include "colleagues/TDFTethUse.h"
#include "colleagues/peer/TetheringService.h"
#include "data/DbConnection.h"
#include "data/PhonebookConnectors.h"
#include "data/TDMDbIsam.h"
#include "widgets/GuiWaitCursor.h"
#include "widgets/QtGermanTexts.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>
#include <QToolButton>

#include <iostream>
#include <string>
#include <thread>

using namespace qvn;
using namespace qvn::hostile;

namespace {

const QString ContactName = QStringLiteral("Hostmann");

void writeSettings(const QStringList& args) {
    const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Holmbrek");
    QDir().mkpath(folder);
    QFile conf(folder + QStringLiteral("/Quorvin.conf"));
    if (!conf.open(QIODevice::WriteOnly))
        return;
    const QString data = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Holmbrek");
    QDir().mkpath(data);
    conf.write(QStringLiteral("[Main]\nCBDeviceSteuerung\\ItemIndex=0\nCBTapiLine\\ItemIndex=0\n"
                              "[Settings]\nCBFirstStartup\\Checked=false\n"
                              "EdiDirectoryDB\\Text=%1\nRGDirectoryDB\\ItemIndex=1\n"
                              "CBRunMinimized\\Checked=false\nCBKontaktSuchen\\Checked=true\n"
                              "CBShowCallMessageWindow\\Checked=true\n"
                              "[LocalSettings]\nCBTethering\\Checked=true\n"
                              "CBTethAlarmierung\\Checked=true\nEdiTethGruppe\\Text=%2\n"
                              "EdiTethName\\Text=Nutzer\nEdiTethVorname\\Text=Uwe\n"
                              "EdiTethNumber\\Text=20\nEdiTethPort\\Text=%3\n"
                              "EdiTethAdapter\\Text=lo\n")
                   .arg(data, args.at(1), args.at(3))
                   .toUtf8());
}

// The caller's contact and the outside phonebooks the run is given.
int seed(TDMDbIsam& dm, const QString& loads) {
    test::addContact(dm, {{"Name", ContactName}, {"Vorname", "Hanna"}, {"Arbeit", "0221 7654321"}});
    for (const QString& load : loads.split(u',', Qt::SkipEmptyParts)) {
        const QString kind = load.section(u'=', 0, 0);
        const QString port = load.section(u'=', 1);
        if (kind == u"ldaps")
            test::insertConnection(dm.DatabasePD(), "QVNLdap",
                                   {{"Aktiv", 1},
                                    {"ConnectionName", "Verzeichnis"},
                                    {"Host", "127.0.0.1"},
                                    {"Port", port},
                                    {"Timeout", 2},
                                    {"SSLStartMode", "Implicit"},
                                    {"DN", "dc=example,dc=org"},
                                    {"Attributes", "sn\ntelephoneNumber"},
                                    {"AssignedFields", "Name\nArbeit"}});
        else if (kind == u"pg")
            test::insertConnection(
                dm.DatabasePD(), "QVNDbs",
                {{"Aktiv", "T"},
                 {"ConnectionName", "Kunden-DB"},
                 {"Modus", "Remote"},
                 {"Host", "127.0.0.1"},
                 {"Port", port},
                 {"Username", "quorvin"},
                 {"Passwort", "geheim"},
                 {"SQL", "SELECT name AS Name FROM kunden WHERE name LIKE :SearchString"},
                 {"Attributes", "Name"},
                 {"AssignedFields", "Name"}});
        else if (kind == u"carddav")
            test::insertConnection(dm.DatabasePD(), "QVNOutlook",
                                   {{"Aktiv", "T"},
                                    {"ConnectionName", "Wolke"},
                                    {"DefaultFolder", "F"},
                                    {"FolderID", "http://127.0.0.1:" + port + "/dav/"},
                                    {"Username", "anna"},
                                    {"Passwort", "geheim"},
                                    {"ModusImport", 0},
                                    {"Attributes", "EntryID\nLastName"},
                                    {"AssignedFields", "UID\nName"}});
    }
    return dm.Database()
        .scalar(QStringLiteral("SELECT count(*) FROM Kontakte WHERE Name = :N"),
                {{"N", ContactName}})
        .toInt();
}

// Watches the program from inside: what the call window shows, the colleague network's state,
// what the harness asks for.
class Probe : public QObject {
public:
    Probe(TCallWindowForm& window, const test::ScriptedPrompter& dialogs)
        : m_window(window)
        , m_dialogs(dialogs) {
        connect(&m_look, &QTimer::timeout, this, [this] { look(); });
        m_look.start(20);
    }
    void run(const QString& command) {
        if (command.startsWith(QLatin1String("search "))) {
            m_window.findChild<QLineEdit*>(QStringLiteral("EdiNumberToDial"))
                ->setText(command.mid(7));
            m_window.findChild<QToolButton*>(QStringLiteral("ButSuchen"))->click();
            stamp("searched");
        } else if (command == u"import") {
            phonebookConnectors()->ImportOutlookProfiles([this](const PhonebookSourceFailures& f) {
                stamp("imported " + QByteArray::number(f.size()));
            });
        } else if (command == u"alarm") {
            m_window.findChild<QAction*>(QStringLiteral("ActionAlarmHilfe"))->trigger();
            stamp("alarmed");
        }
    }

private:
    void look() {
        for (; m_messages < m_dialogs.shown.size(); ++m_messages)
            stamp("message " + m_dialogs.shown.at(m_messages).text.simplified().toUtf8());
        if (!m_contactShown) {
            const auto* name = m_window.findChild<QLabel*>(QStringLiteral("DBTextName"));
            if (name && name->text() == ContactName && name->isVisible()) {
                m_contactShown = true;
                stamp("contact");
            }
        }
        // the colleague panel is docked in the call window or floats on its own
        if (!m_service)
            for (QWidget* widget : QApplication::allWidgets())
                if (auto* panel = qobject_cast<TDFTethUse*>(widget))
                    m_service = &panel->network().service();
        if (m_service && m_port == 0)
            if (const auto* server = m_service->findChild<QTcpServer*>();
                server && server->isListening()) {
                m_port = server->serverPort();
                stamp("listening " + QByteArray::number(m_port));
            }
        if (m_service) {
            const int paired = int(m_service->pairedManagers().size());
            if (paired != m_paired)
                stamp("paired " + QByteArray::number(m_paired = paired));
        }
    }

    TCallWindowForm& m_window;
    const test::ScriptedPrompter& m_dialogs;
    qsizetype m_messages = 0;
    QTimer m_look;
    QPointer<TetheringService> m_service;
    quint16 m_port = 0;
    int m_paired = -1;
    bool m_contactShown = false;
};

// Reads the harness's commands on a thread of its own: "stall" is answered there, everything
// else runs on the GUI thread when its event loop takes it.
void readCommands(StallWatch& stalls, Probe& probe) {
    std::thread([&stalls, &probe] {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (line == "stall") {
                const auto [longest, ongoing] = stalls.read();
                stamp("stall " + QByteArray::number(longest) + " " + QByteArray::number(ongoing));
            } else if (line == "stall-reset") {
                stalls.reset();
                stamp("stall-reset");
            } else {
                const QString command = QString::fromStdString(line);
                QMetaObject::invokeMethod(
                    &probe, [&probe, command] { probe.run(command); }, Qt::QueuedConnection);
            }
        }
    }).detach();
}

} // namespace

int main(int argc, char* argv[]) {
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.size() != 5)
        return 2;
    writeSettings(args);
    if (const RuntimeFolder runtime = RuntimeFolder::find(); !runtime.isUsable())
        return 4;
    SingleInstance instance;
    if (!instance.tryBecomePrimary())
        return 4;

    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Holmbrek"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvin"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quorvin"));
    QApplication::setQuitOnLastWindowClosed(false);
    installQtGermanTexts(app);
    // no user answers boxes here: they are recorded and printed
    test::ScriptedPrompter dialogs;
    setPrompter(&dialogs);
    GuiWaitCursor waitCursor;
    setWaitCursorHook(&waitCursor);
    StallWatch stalls;
    QuorvinProgram program(&instance);
    TDMDbIsam& dataModule = program.dataModule();
    QObject::connect(&dataModule, &TDMDbIsam::preparationFinished, &app,
                     [&] { stamp("seeded " + QByteArray::number(seed(dataModule, args.at(4)))); });
    Probe probe(program.callWindow(), dialogs);
    int exitCode = 0;
    if (program.start()) {
        // the group password as the user typed it (no credential store keeps it in this sandbox)
        program.mainForm()
            .findChild<QLineEdit*>(QStringLiteral("EdiTethPasswort"))
            ->setText(args.at(2));
        readCommands(stalls, probe);
        exitCode = app.exec();
    }
    program.shutdown();
    return exitCode;
}

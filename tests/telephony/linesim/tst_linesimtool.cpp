/*
 * Tests the command line tool qvn-linesim against a simulation living in this process. LineRig
 * supplies the simulation and an open line, LineSimControlServer offers it on a socket, and
 * runTool starts the tool and collects its exit code and texts. The tool changes the simulation
 * from outside; the test then lets the messages settle and looks at the line's calls, or runs the
 * tool again to see what it reports. Some tests delete the server from init first, to try the tool
 * without one or to set up another on a different path.
 */
#include "LineRig.h"

#include "telephony/linesim/LineSimControl.h"
#include "telephony/linesim/LineSimControlServer.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace qvn;
using namespace qvn::test;
using namespace qvn::linecallstate;

namespace {

// The exit code stays -1 when the tool did not start or finish in time, so it cannot pass for one
// of the codes expected here.
struct ToolResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the real qvn-linesim while this process keeps serving its socket.
ToolResult runTool(const QStringList& args) {
    QProcess tool;
    tool.start(QStringLiteral(QVN_LINESIM_BIN), args);
    // Waiting on the signal runs the event loop, in which the server answers.
    // QProcess::waitForFinished would block this thread, and the tool would wait for a reply that
    // could not come.
    QSignalSpy finished(&tool, &QProcess::finished);
    if (!tool.waitForStarted() || !finished.wait(20000))
        return {};
    return {tool.exitCode(), QString::fromLocal8Bit(tool.readAllStandardOutput()),
            QString::fromLocal8Bit(tool.readAllStandardError())};
}

} // namespace

class TstLineSimTool : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void listsLinesWithTheirState();
    void incomingCallAnsweredHereAndHungUpThere();
    void outgoingCallAnsweredByTheFarEnd();
    void outgoingCallBusy();
    void callsShowsDigitsSent();
    void removeAndAddLines();
    void refusals_data();
    void refusals();
    void withoutQuorvinItFails();
    void socketIsOnlyForTheUser();
    void socketLivesInTheCheckedRuntimeFolder_data();
    void socketLivesInTheCheckedRuntimeFolder();
    void defaultProviderIsTheSimulationTheToolDrives();

private:
    LineRig* rig = nullptr;
    LineSimControlServer* server = nullptr;
};

// Each test function gets its own rig and server, so call ids, lines and the socket do not carry
// over.
void TstLineSimTool::init() {
    rig = new LineRig;
    server = new LineSimControlServer(rig->sim);
    QVERIFY2(server->listen(), qPrintable(server->errorString()));
    QCOMPARE(server->socketPath(), lineSimSocketPath());
}

// The server goes first because it works on the rig's simulation. Tests that delete the server
// themselves set the pointer to null, which makes this delete harmless.
void TstLineSimTool::cleanup() {
    delete server;
    delete rig;
}

void TstLineSimTool::listsLinesWithTheirState() {
    const ToolResult result = runTool({"lines"});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QString("0\tNebenstelle 201\topen\n1\tNebenstelle 202\tclosed\n"));
    QVERIFY(result.err.isEmpty());
}

void TstLineSimTool::incomingCallAnsweredHereAndHungUpThere() {
    const ToolResult incoming = runTool({"incoming", "0", "0221 1234567", "Max Muster"});
    QCOMPARE(incoming.exitCode, 0);
    bool numeric = false;
    // The tool prints the id of the new call, and the later commands address the call by it.
    const quint32 id = incoming.out.trimmed().toUInt(&numeric);
    QVERIFY2(numeric, qPrintable(incoming.out));
    // The call object appears on the line only after the simulation's messages have been
    // delivered.
    rig->settle();
    ThbTapiCall* call = rig->callById(id);
    QVERIFY(call);
    QCOMPARE(call->callerID(), (TapiParty{"0221 1234567", "Max Muster"}));

    call->answer();
    // The columns are call id, handle, line index, state, caller, called number and digits sent;
    // the last is empty here, hence the tab before the line end.
    const ToolResult calls = runTool({"calls"});
    QCOMPARE(calls.out,
             QString("%1\t%2\t0\tVerbunden\t0221 1234567\t201\t\n").arg(id).arg(call->handle()));

    QCOMPARE(runTool({"hangup", QString::number(id)}).exitCode, 0);
    rig->settle();
    QCOMPARE(rig->line.callCount(), 0);
    QVERIFY(rig->log.forCall(id).endsWith("deallocate"));
    QCOMPARE(runTool({"calls"}).out, QString());
}

void TstLineSimTool::outgoingCallAnsweredByTheFarEnd() {
    // An outgoing call exists as soon as it is placed, so its id can be read without settling
    // first.
    ThbTapiCall* call = rig->line.makeCall("02211234567");
    const QString id = QString::number(call->callId());
    QVERIFY(runTool({"calls"}).out.contains("\tRufton\t201\t02211234567\t"));
    QCOMPARE(runTool({"answer", id}).exitCode, 0);
    rig->settle();
    QVERIFY(call->isConnected());
    // The connect time is set by the far end's answer, not by dialing.
    QVERIFY(call->connectTime().isValid());
    QCOMPARE(runTool({"hangup", id}).exitCode, 0);
    rig->settle();
    QCOMPARE(rig->line.callCount(), 0);
}

void TstLineSimTool::outgoingCallBusy() {
    ThbTapiCall* call = rig->line.makeCall("0221777");
    QCOMPARE(runTool({"busy", QString::number(call->callId())}).exitCode, 0);
    rig->settle();
    // Busy does not end the call: it stays listed until someone drops it.
    QCOMPARE(call->state(), Busy);
    QVERIFY(runTool({"calls"}).out.contains("\tBesetzt\t"));
}

void TstLineSimTool::callsShowsDigitsSent() {
    ThbTapiCall* call = rig->answeredOutgoing("0815");
    call->generateDigits("42#");
    // The digits come last in the line, so the expected text can be checked from the state to the
    // line end.
    QVERIFY(runTool({"calls"}).out.endsWith("\tVerbunden\t201\t0815\t42#\n"));
}

void TstLineSimTool::removeAndAddLines() {
    // The spy is made before the command because the close may already be delivered while runTool
    // waits.
    QSignalSpy closed(&rig->line, &ThbTapiLine::deviceClose);
    QCOMPARE(runTool({"remove", "0"}).exitCode, 0);
    // Waits only when the signal has not come yet; a wait after it would run into the timeout.
    QVERIFY(closed.count() == 1 || closed.wait());
    QVERIFY(!rig->line.isOpen());
    const ToolResult added = runTool({"add", "Empfang Nord"});
    QCOMPARE(added.exitCode, 0);
    // Indexes close up after a removal: extension 202 moves from 1 to 0, and the added line gets
    // 1.
    QCOMPARE(added.out, QString("1\n"));
    QCOMPARE(runTool({"lines"}).out,
             QString("0\tNebenstelle 202\tclosed\n1\tEmpfang Nord\tclosed\n"));
    // The number goes on with 203, although 201 became free with the removed line.
    QCOMPARE(rig->sim.addresses(rig->sim.lines().at(1).id), QStringList({"203"}));
}

// Exit code 2 stands for a wrong call of the tool, answered with the usage text; 1 is for a
// well-formed command that was refused, with the offending value or reason in the message.
void TstLineSimTool::refusals_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("no command") << QStringList() << 2 << "Aufruf:";
    QTest::newRow("unknown command") << QStringList({"dial", "1"}) << 2 << "Aufruf:";
    QTest::newRow("missing number") << QStringList({"incoming", "0"}) << 2 << "Aufruf:";
    QTest::newRow("too many arguments") << QStringList({"answer", "1", "2"}) << 2 << "Aufruf:";
    QTest::newRow("unknown call") << QStringList({"hangup", "999"}) << 1 << "999";
    QTest::newRow("call id not a number") << QStringList({"answer", "x"}) << 1 << "keine Zahl";
    QTest::newRow("unknown line") << QStringList({"incoming", "7", "0815"}) << 1 << "7";
    // Two lines have the indexes 0 and 1, so 2 is the first one past the end.
    QTest::newRow("remove unknown line") << QStringList({"remove", "2"}) << 1 << "2";
}

void TstLineSimTool::refusals() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const ToolResult result = runTool(args);
    QCOMPARE(result.exitCode, exitCode);
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    // A refusal leaves standard output empty, so a script reading an id gets no false one.
    QVERIFY(result.out.isEmpty());
    QCOMPARE(rig->sim.lines().size(), 2);
}

void TstLineSimTool::withoutQuorvinItFails() {
    // Deleting the server ends its service; the null pointer keeps cleanup from deleting it twice.
    delete server;
    server = nullptr;
    const ToolResult result = runTool({"lines"});
    QCOMPARE(result.exitCode, 3);
    QVERIFY2(result.err.contains("Quorvin läuft nicht"), qPrintable(result.err));
}

void TstLineSimTool::socketIsOnlyForTheUser() {
    const QFileInfo socket(server->socketPath());
    QVERIFY(socket.exists());
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                        QFile::WriteOther | QFile::ExeOther;
    // Masks out the owner's rights: no bit for group or others may be left, on the socket or on
    // its folder.
    QCOMPARE(socket.permissions() & others, QFile::Permissions());
    QCOMPARE(QFileInfo(socket.absolutePath()).permissions() & others, QFile::Permissions());
}

// The folder of the lock and the hand-over, not Qt's runtime location: without
// XDG_RUNTIME_DIR that is our own 0700 folder in the temporary folder, and a folder another
// user owns is never used.
void TstLineSimTool::socketLivesInTheCheckedRuntimeFolder_data() {
    QTest::addColumn<bool>("foreignOwner");
    QTest::newRow("no XDG_RUNTIME_DIR") << false;
    QTest::newRow("XDG_RUNTIME_DIR of another user") << true;
}

void TstLineSimTool::socketLivesInTheCheckedRuntimeFolder() {
    QFETCH(bool, foreignOwner);
    // The fixture's server listens under the old environment, so it is removed before the path
    // changes.
    delete server;
    server = nullptr;
    QTemporaryDir dir;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray temp = qgetenv("TMPDIR");
    // The variables are put back on each way out, including the early returns of QVERIFY and
    // QSKIP, so later tests find their usual folder.
    const auto restore = qScopeGuard([&] {
        qputenv("XDG_RUNTIME_DIR", runtime);
        qputenv("TMPDIR", temp);
    });
    const QString foreign = dir.filePath("foreign");
    if (foreignOwner) {
        QVERIFY(QDir().mkdir(foreign));
        // Mode 0700 leaves the owner as the only reason to refuse this folder.
        QVERIFY(::chmod(QFile::encodeName(foreign).constData(), 0700) == 0);
        if (::chown(QFile::encodeName(foreign).constData(), 65534, 65534) != 0)
            QSKIP("changing a folder's owner needs root");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(foreign));
    } else {
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(dir.path()));
    }
    LineSimControlServer control(rig->sim);
    if (foreignOwner) {
        QVERIFY(!control.listen());
        QVERIFY2(control.errorString().contains("gehört einem anderen Benutzer"),
                 qPrintable(control.errorString()));
        // The refusal comes before anything is created, so the foreign folder stays empty.
        QCOMPARE(QDir(foreign).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 QStringList());
        // The tool gives up as well, with the same code as when Quorvin is not running.
        QCOMPARE(runTool({"lines"}).exitCode, 3);
        return;
    }
    QVERIFY2(control.listen(), qPrintable(control.errorString()));
    QCOMPARE(QFileInfo(control.socketPath()).absolutePath(),
             dir.filePath(QStringLiteral("quorvin-%1").arg(::geteuid())));
    QCOMPARE(runTool({"lines"}).exitCode, 0);
}

void TstLineSimTool::defaultProviderIsTheSimulationTheToolDrives() {
    // Frees the socket path for the control server that the default provider brings along.
    delete server;
    server = nullptr;
    ThbTapiLine line; // no provider installed: the simulation with its control server
    QCOMPARE(line.deviceList(), SimulatedTelephonyService::defaultLineNames());
    QVERIFY(&telephonyProvider() != &rig->sim);
    line.open();
    QCOMPARE(runTool({"lines"}).out,
             QString("0\tNebenstelle 201\topen\n1\tNebenstelle 202\tclosed\n"));

    // The setter returns the provider installed before: null while the default was in use, then
    // the rig's simulation. Passing null restores the default, so nothing keeps pointing to the
    // rig after cleanup.
    QCOMPARE(setTelephonyProvider(&rig->sim), nullptr);
    QCOMPARE(&telephonyProvider(), &rig->sim);
    QCOMPARE(setTelephonyProvider(nullptr), &rig->sim);
}

QTEST_GUILESS_MAIN(TstLineSimTool)
#include "tst_linesimtool.moc"

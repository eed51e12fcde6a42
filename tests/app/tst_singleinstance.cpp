/*
 * Checks how several copies of the program find each other, by starting it as child processes and
 * watching exit codes, output, lock file and socket. Where the test plays the running copy, a
 * SingleInstance takes the lock with tryBecomePrimary() and then serves the socket with listen(),
 * while signal spies record what arrives. It shares the test's event loop, so those tests wait for
 * the child with QTRY macros; the blocking runQuorvin() suits the cases where another process
 * answers or nobody has to. Lock, socket and stored settings are found through the environment and
 * shared by the tests, so each test ends its copies before the next begins.
 */
#include "StoredTapiDevice.h"
#include "app/HandOverServer.h"
#include "app/SingleInstance.h"
#include "base/AppPaths.h"
#include "telephony/linesim/LineSimControl.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using namespace qvn;
using qvn::test::storeTapiDevice;

namespace {
// The test runs as root: "another user" is nobody.
constexpr uid_t OtherUser = 65534;
// Holds nothing to dial, so a running program answers it with a message box; the tests use it to
// open such boxes on purpose.
const QString NoDigits = QStringLiteral("kein Anschluss");

// The program's resident memory in KiB.
qint64 residentKb(qint64 pid) {
    // Gives -1 when the process has gone or the line is missing, so callers have to check for a
    // positive value before they calculate with it.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Files under /proc report a size of 0, so the text is read in one go and split afterwards.
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The name is six characters long. From "VmRSS:   51200 kB", mid(6) and trimmed() leave
        // "51200 kB", and the part before the blank gives 51200.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// True when the running program has opened a line of its simulated telephone system.
bool lineOpen() {
    // An exception counts as "not open", so that a caller can go on polling while the program is
    // still starting and cannot answer yet.
    try {
        return sendLineSimCommand({QStringLiteral("lines")}, 1000)
            .output.contains(QStringLiteral("\topen"));
    } catch (const std::exception&) {
        return false;
    }
}
} // namespace

// Real processes: the installed program against this test acting as the running copy (or the
// other way round).
class TstSingleInstance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs the slots in the order of their declaration and calls the function ending in
    // _data first, to get the rows for the test of the same name.
    void secondStartHandsArgumentsToRunningCopy_data();
    void secondStartHandsArgumentsToRunningCopy();
    void runningProgramKeepsTheLockAndEndsOrderlyOnSigterm();
    void lockOfKilledCopyDoesNotBlockNextStart();
    void translateUsesStoredSettings();
    void optionsAnswerWithoutStartingTheWindow_data();
    void optionsAnswerWithoutStartingTheWindow();
    void sigtermWhileABoxIsOpenEndsOrderly_data();
    void sigtermWhileABoxIsOpenEndsOrderly();
    void thousandHandOversWithoutDigitsKeepTheProgramSmall();
    void floodOfIdleConnectionsLosesNoDial();
    void handOverNotTakenIsReported_data();
    void handOverNotTakenIsReported();
    void hostileLinkIsRefusedOnBothEnds_data();
    void hostileLinkIsRefusedOnBothEnds();
    void unusableRuntimeFolderIsReported_data();
    void unusableRuntimeFolderIsReported();
    void otherUsersFolderNeitherBlocksNorReceives_data();
    void otherUsersFolderNeitherBlocksNorReceives();
    void alarmCommandReachesTheRunningCopy();

private:
    static int
    runQuorvin(const QStringList& arguments, QByteArray* out = nullptr, QByteArray* err = nullptr,
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
    static void startQuorvin(QProcess& process,
                             const QString& socket = SingleInstance::socketPath());
    static void endWithSigterm(QProcess& process);
};

// Returns the exit code, or -1 when the program crashed or did not end within 20 seconds; in the
// second case out and err stay untouched. The wait does not run this process's event loop, so a
// SingleInstance living in the test cannot answer meanwhile.
int TstSingleInstance::runQuorvin(const QStringList& arguments, QByteArray* out, QByteArray* err,
                                  const QProcessEnvironment& env) {
    // If the wait runs out, the destructor of QProcess kills the child, so no copy stays behind to
    // hold the lock.
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(QUORVIN_BIN), arguments);
    if (!process.waitForFinished(20000))
        return -1;
    if (out)
        *out = process.readAllStandardOutput();
    if (err)
        *err = process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The socket file is the sign that the copy can take calls. A test that moves the runtime folder
// has to pass its own path, or the wait would look in the wrong place.
void TstSingleInstance::startQuorvin(QProcess& process, const QString& socket) {
    // The child's output goes straight to the test's log, so it cannot be read from the process
    // object afterwards.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral(QUORVIN_BIN));
    QVERIFY(process.waitForStarted());
    // The running copy serves its socket once the controller is created.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), 20000);
}

void TstSingleInstance::endWithSigterm(QProcess& process) {
    // Needed before the kill: a failed check in startQuorvin() leaves only that helper, and the
    // process id of a program that does not run is 0. kill(0, ...) would send the signal to the
    // test's own process group.
    QCOMPARE(process.state(), QProcess::Running);
    ::kill(pid_t(process.processId()), SIGTERM);
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
}

void TstSingleInstance::secondStartHandsArgumentsToRunningCopy_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("dialed");
    // The parts are joined without a blank: "0221" and "1234567" arrive as the one number
    // "02211234567". A tel URI is handed over unchanged.
    QTest::newRow("number split by the shell")
        << QStringList{"0221", "1234567"} << QStringList{"02211234567"};
    QTest::newRow("tel uri") << QStringList{"tel:+49-2234-56789"}
                             << QStringList{"tel:+49-2234-56789"};
    QTest::newRow("no arguments: only bring forward") << QStringList{} << QStringList{};
}

void TstSingleInstance::secondStartHandsArgumentsToRunningCopy() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, dialed);
    SingleInstance running;
    // The lock has to be held before the second copy starts, otherwise that copy would become the
    // running one and never end by itself.
    QVERIFY(running.tryBecomePrimary());
    QVERIFY(running.listen());
    QSignalSpy dial(&running, &SingleInstance::dialRequested);
    QSignalSpy raise(&running, &SingleInstance::raiseRequested);

    QProcess second;
    second.start(QStringLiteral(QUORVIN_BIN), arguments);
    // Serve the socket while the second copy talks to it.
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 20000);
    QCOMPARE(second.exitCode(), 0);
    // Every row raises the window exactly once, also the one without arguments, which must produce
    // no dial.
    QTRY_COMPARE(raise.count(), 1);
    QStringList got;
    for (const QList<QVariant>& call : dial)
        got << call.first().toString();
    QCOMPARE(got, dialed);
}

void TstSingleInstance::runningProgramKeepsTheLockAndEndsOrderlyOnSigterm() {
    QProcess program;
    startQuorvin(program);
    {
        // The block ends the life of this object before the next start, so only the program itself
        // can be the one that takes the number.
        SingleInstance other;
        QVERIFY(!other.tryBecomePrimary());
    }
    QCOMPARE(runQuorvin({QStringLiteral("0221 4711")}), 0);

    ::kill(program.processId(), SIGTERM);
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // An orderly end removes the lock file. After a plain kill it stays, as the next test shows.
    QVERIFY(!QFile::exists(SingleInstance::lockPath()));
}

void TstSingleInstance::lockOfKilledCopyDoesNotBlockNextStart() {
    QProcess program;
    startQuorvin(program);
    // kill() sends SIGKILL, which leaves the program no chance to clean up: the lock file and the
    // socket file both remain.
    program.kill();
    QVERIFY(program.waitForFinished());
    // Makes sure that there is a leftover to deal with; without it the rest would prove nothing.
    QVERIFY(QFile::exists(SingleInstance::lockPath()));

    SingleInstance next;
    // The file of a dead process must not count as a held lock, and listen() has to cope with the
    // old socket file at the same path.
    QVERIFY(next.tryBecomePrimary());
    QVERIFY(next.listen());
}

void TstSingleInstance::translateUsesStoredSettings() {
    QByteArray out, err;
    QCOMPARE(runQuorvin({"--translate", "+49 (0) 2234 567-89"}, &out), 0);
    // Country code and area code 2234 fall away and leave 56789 for storage; the form to dial gets
    // a 0 in front.
    QCOMPARE(out, QByteArray("dial: 056789\nstorage: 56789\n"));
    // The %20 inside the number is decoded and dropped like any blank, and ";ext=1" must not add a
    // digit to the number to dial.
    QCOMPARE(runQuorvin({"--translate", "tel:+49-2234-567%2089;ext=1"}, &out), 0);
    QVERIFY2(out.startsWith("dial: 056789\n"), out.constData());

    {
        // The block matters: QSettings writes its values at the latest in its destructor, and the
        // child process started next reads them from disk.
        QSettings stored(QStringLiteral("Holmbrek"), QStringLiteral("Quorvin"));
        stored.setValue("LocalSettings/EdiAreaCode/Text", "221");
        stored.setValue("LocalSettings/EdiAnzahlZiffern/Text", "3");
    }
    QCOMPARE(runQuorvin({"--translate", "0221 4711"}, &out), 0);
    // With 221 as the area code, 0221 4711 loses its prefix: 4711 is stored and 04711 dialed.
    QCOMPARE(out, QByteArray("dial: 04711\nstorage: 4711\n"));

    // A temporary object, destroyed at the end of the statement, so the empty value is on disk
    // before the next start.
    QSettings(QStringLiteral("Holmbrek"), QStringLiteral("Quorvin"))
        .setValue("LocalSettings/EdiAnzahlZiffern/Text", "");
    // An empty digit count is refused with exit code 2. The message goes to the error output
    // alone, so a script reading the standard output gets no half result.
    QCOMPARE(runQuorvin({"--translate", "0221 4711"}, &out, &err), 2);
    QVERIFY(out.isEmpty());
    QVERIFY(err.contains("kein gültiger Integerwert"));

    QCOMPARE(runQuorvin({"--version"}, &out), 0);
    QVERIFY(out.startsWith("Quorvin "));
}

void TstSingleInstance::optionsAnswerWithoutStartingTheWindow_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // "out" and "err" are fragments to look for; an empty one demands that the stream stays empty.
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::newRow("--help") << QStringList{"--help"} << 0 << QByteArray("Aufruf: quorvin")
                            << QByteArray();
    QTest::newRow("-h") << QStringList{"-h"} << 0 << QByteArray("--translate RUFNUMMER")
                        << QByteArray();
    // The number after the unknown option is there to show that it is not dialed either: the call
    // ends with 2.
    QTest::newRow("unknown long option") << QStringList{"--bogus", "0221"} << 2 << QByteArray()
                                         << QByteArray("unbekannte Option --bogus");
    QTest::newRow("unknown short option")
        << QStringList{"-x"} << 2 << QByteArray() << QByteArray("quorvin --help");
}

// The window never starts for an option: a started window would not end by itself.
void TstSingleInstance::optionsAnswerWithoutStartingTheWindow() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QByteArray printed, complaint;
    // A window that did start would run into the 20 second limit of runQuorvin() and give -1,
    // which none of the rows expects.
    QCOMPARE(runQuorvin(arguments, &printed, &complaint), exitCode);
    QVERIFY2(out.isEmpty() ? printed.isEmpty() : printed.contains(out), printed.constData());
    QVERIFY2(err.isEmpty() ? complaint.isEmpty() : complaint.contains(err), complaint.constData());
}

void TstSingleInstance::sigtermWhileABoxIsOpenEndsOrderly_data() {
    QTest::addColumn<bool>("corruptJournal");
    QTest::newRow("box of a second start") << false;
    QTest::newRow("and a corrupt journal") << true;
}

void TstSingleInstance::sigtermWhileABoxIsOpenEndsOrderly() {
    QFETCH(bool, corruptJournal);
    // Must come before the start: the program needs the stored device to open the line waited for
    // below.
    storeTapiDevice();
    const QString journal = paths::defaultUserDataDir() + QStringLiteral("/DbQVN.sqlite");
    // The file is filled with one repeated byte, so it is no readable database. It is closed at
    // the end of the block, before the program opens it.
    if (corruptJournal) {
        QFile file(journal);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, '\x5a'));
    }
    QProcess program;
    startQuorvin(program);
    // The socket may exist before the line is open; waiting for the line makes sure that the start
    // has got that far before the next copy calls.
    QTRY_VERIFY_WITH_TIMEOUT(lineOpen(), 20000);
    // A second start without digits: the running copy shows "Keine wählbare Nummer gefunden!".
    QCOMPARE(runQuorvin({NoDigits}), 0);
    // Time for the box to open; the program then waits in the box's nested event loop.
    QTest::qWait(1000);
    // The signal has to end the nested loop of the box as well as the main loop, with exit code 0
    // and the lock file gone.
    endWithSigterm(program);
    QVERIFY(!QFile::exists(SingleInstance::lockPath()));
    // Leaves the next start without the corrupt journal. In the other row it clears away the file
    // the program may have made.
    QFile::remove(journal);
}

void TstSingleInstance::thousandHandOversWithoutDigitsKeepTheProgramSmall() {
    storeTapiDevice();
    // In the sanitizer build freed memory waits in a quarantine and would count as growth.
    const QByteArray asanOptions = qgetenv("ASAN_OPTIONS");
    // Added to the existing options, and set before the start because the child inherits the
    // environment at that moment.
    qputenv("ASAN_OPTIONS", asanOptions + ":quarantine_size_mb=0");
    // A guard, because a failed check returns from the middle of the test and the variable would
    // otherwise stay changed for the tests that follow.
    const auto restore = qScopeGuard([&asanOptions] { qputenv("ASAN_OPTIONS", asanOptions); });
    QProcess program;
    startQuorvin(program);
    // One call before measuring, so that what the first box costs once is already part of
    // "before". handOver() can be called directly here, as the other end is a separate process; an
    // empty string means success.
    QCOMPARE(SingleInstance::handOver(NoDigits), QString());
    QTest::qWait(1000);
    const qint64 before = residentKb(program.processId());
    QVERIFY(before > 0);
    // Each box stacked on the last used to take some 160 KiB (and the stack, in the end).
    for (int i = 0; i < 1000; ++i)
        QCOMPARE(SingleInstance::handOver(NoDigits), QString());
    QTest::qWait(1000);
    const qint64 growth = residentKb(program.processId()) - before;
    // The limit is 32 MiB, about 33 KiB for each of the 1000 calls. Boxes stacked at 160 KiB each
    // would need some 156 MiB and fail clearly.
    QVERIFY2(growth < 32 * 1024, qPrintable(QStringLiteral("%1 KiB more").arg(growth)));
    endWithSigterm(program);
}

void TstSingleInstance::floodOfIdleConnectionsLosesNoDial() {
    SingleInstance running;
    QVERIFY(running.tryBecomePrimary());
    QVERIFY(running.listen());
    QSignalSpy dial(&running, &SingleInstance::dialRequested);
    // More idle connections than a process has descriptors by default.
    std::vector<std::unique_ptr<QLocalSocket>> flood;
    // Both ends of each connection live in this process. processEvents() lets the server accept or
    // drop connections between two attempts, so that they do not all queue up.
    for (int i = 0; i < 1100; ++i) {
        flood.push_back(std::make_unique<QLocalSocket>());
        flood.back()->connectToServer(SingleInstance::socketPath());
        QCoreApplication::processEvents();
    }
    // Counts the sockets that are still undecided. A connection that was refused or closed again
    // counts as settled, since the test does not ask for all of them to succeed.
    const auto connecting = [&flood] {
        return int(std::count_if(flood.begin(), flood.end(), [](const auto& socket) {
            return socket->state() == QLocalSocket::ConnectingState;
        }));
    };
    QTRY_COMPARE_WITH_TIMEOUT(connecting(), 0, 30000);
    // The running copy holds only a few of them open.
    QTRY_VERIFY(running.server()->findChildren<QLocalSocket*>().size() <=
                running.server()->maxConnections);

    // The flood is still alive here: the vector keeps its sockets until the end of the test, so
    // this call has to get through beside them.
    QProcess second;
    second.start(QStringLiteral(QUORVIN_BIN), {QStringLiteral("0221"), QStringLiteral("4711")});
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 30000);
    QCOMPARE(second.exitCode(), 0);
    // Exactly one dial shows that the idle connections caused none themselves and that the real
    // one was neither lost nor repeated.
    QTRY_COMPARE(dial.count(), 1);
    QCOMPARE(dial.first().first().toString(), QStringLiteral("02214711"));
}

void TstSingleInstance::handOverNotTakenIsReported_data() {
    QTest::addColumn<bool>("listening");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("problem");
    // a text too long for the socket is refused before (hostileLinkIsRefusedOnBothEnds)
    QTest::newRow("running copy does not answer")
        << false << QStringLiteral("0221 4711")
        << QStringLiteral("Das laufende Quorvin antwortet nicht; es wurde nichts gewählt.");
}

void TstSingleInstance::hostileLinkIsRefusedOnBothEnds_data() {
    QTest::addColumn<QString>("link");
    // The fragment has to turn up twice: in the error output of the second start and in the reason
    // the running copy reports.
    QTest::addColumn<QString>("said");
    QTest::newRow("web link") << "https://example.org/tel:0221"
                              << "\"https:\"";
    QTest::newRow("control characters") << "tel:0221\r\nhangup"
                                        << "Steuerzeichen";
    // With its prefix the text has 5004 characters.
    QTest::newRow("very long") << "tel:" + QString(5000, u'1') << "zu lang";
}

// The second start refuses before anything reaches the socket; a text that reaches the running
// copy some other way is refused there.
void TstSingleInstance::hostileLinkIsRefusedOnBothEnds() {
    QFETCH(QString, link);
    QFETCH(QString, said);
    SingleInstance running;
    QVERIFY(running.tryBecomePrimary());
    QVERIFY(running.listen());
    QSignalSpy dial(&running, &SingleInstance::dialRequested);
    QSignalSpy refused(&running, &SingleInstance::linkRefused);
    QSignalSpy raise(&running, &SingleInstance::raiseRequested);

    QProcess second;
    second.start(QStringLiteral(QUORVIN_BIN), {link});
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 30000);
    QCOMPARE(second.exitCode(), 5);
    const QString err = QString::fromLocal8Bit(second.readAllStandardError());
    QVERIFY2(err.contains(said), qPrintable(err));
    // Gives a message that was sent all the same time to arrive; checking the count at once could
    // pass too early.
    QTest::qWait(200);
    QCOMPARE(raise.count(), 0);

    // the client waits for the answer: it runs beside the event loop that serves the socket
    auto sent = std::async(std::launch::async, [&link] { return SingleInstance::handOver(link); });
    // A wait of zero seconds only asks for the state, so the event loop keeps running and the
    // server can answer. Calling get() first would block the very thread the client is waiting
    // for.
    QTRY_VERIFY(sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
    // Empty although the link is refused: the result tells whether the text was delivered, and the
    // refusal shows in linkRefused on the receiving side.
    QCOMPARE(sent.get(), QString());
    QTRY_COMPARE(refused.count(), 1);
    QVERIFY(refused.first().first().toString().contains(said));
    QCOMPARE(dial.count(), 0);
}

void TstSingleInstance::handOverNotTakenIsReported() {
    QFETCH(bool, listening);
    QFETCH(QString, argument);
    QFETCH(QString, problem);
    SingleInstance running;
    // Holding the lock keeps the second copy from becoming the running one; whether the socket is
    // served depends on the row.
    QVERIFY(running.tryBecomePrimary());
    if (listening)
        QVERIFY(running.listen());
    QSignalSpy dial(&running, &SingleInstance::dialRequested);
    QProcess second;
    second.start(QStringLiteral(QUORVIN_BIN), {argument});
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 30000);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    // Code 3 means that nobody took the call, while a refused link gives 5 and an unusable runtime
    // folder 4.
    QCOMPARE(second.exitCode(), 3);
    const QString err = QString::fromLocal8Bit(second.readAllStandardError());
    QVERIFY2(err.contains(problem), qPrintable(err));
    QTest::qWait(100);
    QVERIFY(dial.isEmpty());
}

void TstSingleInstance::unusableRuntimeFolderIsReported_data() {
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("problem");
    QTest::newRow("missing") << false << QStringLiteral("er existiert nicht");
    QTest::newRow("another user's") << true << QStringLiteral("er gehört einem anderen Benutzer");
}

void TstSingleInstance::unusableRuntimeFolderIsReported() {
    QFETCH(bool, exists);
    QFETCH(QString, problem);
    const QString folder = qEnvironmentVariable("QVN_TEST_SANDBOX") + QStringLiteral("/foreign");
    if (exists) {
        QVERIFY(QDir().mkpath(folder));
        // Giving a folder to another user takes root rights, which is why the test has to run as
        // root.
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), OtherUser, OtherUser), 0);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
    // A plain start and a start with a number must both stop with 4, so neither opens a window nor
    // looks for a running copy elsewhere.
    for (const QStringList& arguments : {QStringList{}, QStringList{QStringLiteral("0221")}}) {
        QByteArray err;
        QCOMPARE(runQuorvin(arguments, nullptr, &err, env), 4);
        const QString said = QString::fromLocal8Bit(err);
        // Both values are put in by one arg() call, so a percent sign inside the path cannot be
        // taken for a placeholder.
        QVERIFY2(said.contains(QStringLiteral("Der Laufzeitordner %1 (XDG_RUNTIME_DIR) ist nicht "
                                              "nutzbar: %2.")
                                   .arg(folder, problem)),
                 qPrintable(said));
    }
    QDir(folder).removeRecursively();
}

void TstSingleInstance::otherUsersFolderNeitherBlocksNorReceives_data() {
    QTest::addColumn<bool>("foreign");
    QTest::newRow("made by another user") << true;
    QTest::newRow("own, but open to all") << false;
}

// Without XDG_RUNTIME_DIR, another user made <temp>/quorvin-<uid> first, runs something that
// holds the lock there and serves "TelUri", hoping for our dials.
void TstSingleInstance::otherUsersFolderNeitherBlocksNorReceives() {
    QFETCH(bool, foreign);
    // Each row gets a folder of its own, with blanks turned into hyphens: "made by another user"
    // becomes tmp-made-by-another-user. The rows therefore cannot meet each other's lock or owner.
    const QString temp =
        qEnvironmentVariable("QVN_TEST_SANDBOX") + QStringLiteral("/tmp-") +
        QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    const QString taken = temp + QStringLiteral("/quorvin-%1").arg(::geteuid());
    QVERIFY(QDir().mkpath(taken));
    // Set explicitly, because mkpath() is subject to the umask and would normally not leave the
    // folder writable for everyone.
    QCOMPARE(::chmod(QFile::encodeName(taken).constData(), 0777), 0);
    if (foreign)
        QCOMPARE(::chown(QFile::encodeName(taken).constData(), OtherUser, OtherUser), 0);
    // Lock and socket are both in use in that folder: a program that went there would either think
    // a copy is running or deliver its number to theirSocket.
    QLockFile theirLock(taken + QStringLiteral("/Quorvin.lock"));
    QVERIFY(theirLock.tryLock(0));
    QLocalServer theirSocket;
    QVERIFY(theirSocket.listen(taken + QStringLiteral("/TelUri")));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Changed in the copy for the children only. Both starts below need this same environment, or
    // the second would look for the first in another place.
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.insert(QStringLiteral("TMPDIR"), temp);
    // The place the program has to use instead, below the user's cache folder and with the host
    // name at its end. The wait for its socket there already proves that the taken folder was
    // passed over.
    const QString own = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                        QStringLiteral("/Holmbrek/runtime-") + QSysInfo::machineHostName();
    QProcess program;
    program.setProcessEnvironment(env);
    startQuorvin(program, own + QStringLiteral("/TelUri"));
    QCOMPARE(runQuorvin({QStringLiteral("0221 4711")}, nullptr, nullptr, env), 0);
    // A QLocalServer notices new connections in the event loop, so without this wait the check
    // below could not see one.
    QTest::qWait(100);
    QVERIFY(!theirSocket.hasPendingConnections());
    endWithSigterm(program);
    QDir(own).removeRecursively();
}

// `quorvin --alarm`, the alarm key a desktop's shortcut runs: the running copy is asked, or
// the command says that none runs.
void TstSingleInstance::alarmCommandReachesTheRunningCopy() {
    // Has to come before the test takes the lock, as this half needs a state in which no copy
    // runs.
    QByteArray err;
    QCOMPARE(runQuorvin({QStringLiteral("--alarm")}, nullptr, &err), 3);
    QVERIFY2(err.contains("Quorvin läuft nicht; es wurde kein Alarm ausgelöst."), err.constData());

    SingleInstance running;
    QVERIFY(running.tryBecomePrimary());
    QVERIFY(running.listen());
    QSignalSpy alarms(&running, &SingleInstance::alarmRequested);
    QSignalSpy dials(&running, &SingleInstance::dialRequested);
    QProcess command; // the test's own copy must go on serving while it runs
    command.start(QStringLiteral(QUORVIN_BIN), {QStringLiteral("--alarm")});
    QTRY_COMPARE_WITH_TIMEOUT(command.state(), QProcess::NotRunning, 20000);
    QCOMPARE(command.exitCode(), 0);
    // The alarm has its own signal and must arrive once, without being mistaken for a number to
    // dial.
    QTRY_COMPARE(alarms.count(), 1);
    QCOMPARE(dials.count(), 0);
}

// A QCoreApplication is enough here, because the windows belong to the child processes and this
// one just needs an event loop.
QTEST_GUILESS_MAIN(TstSingleInstance)
#include "tst_singleinstance.moc"

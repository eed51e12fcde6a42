#include "app/SingleInstance.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <csignal>

using namespace qvn;

// Real processes: the installed program against this test acting as the running copy (or the
// other way round).
class TstSingleInstance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void secondStartHandsArgumentsToRunningCopy_data();
    void secondStartHandsArgumentsToRunningCopy();
    void runningProgramKeepsTheLockAndEndsOrderlyOnSigterm();
    void lockOfKilledCopyDoesNotBlockNextStart();
    void translateUsesStoredSettings();

private:
    static int runQuorvin(const QStringList& arguments, QByteArray* out = nullptr,
                          QByteArray* err = nullptr);
    static void startQuorvin(QProcess& process);
};

int TstSingleInstance::runQuorvin(const QStringList& arguments, QByteArray* out, QByteArray* err) {
    QProcess process;
    process.start(QStringLiteral(QUORVIN_BIN), arguments);
    if (!process.waitForFinished(20000))
        return -1;
    if (out)
        *out = process.readAllStandardOutput();
    if (err)
        *err = process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void TstSingleInstance::startQuorvin(QProcess& process) {
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral(QUORVIN_BIN));
    QVERIFY(process.waitForStarted());
    // The running copy serves its socket once the controller is created.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(SingleInstance::socketPath()), 20000);
}

void TstSingleInstance::secondStartHandsArgumentsToRunningCopy_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("dialed");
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
    QVERIFY(running.tryBecomePrimary());
    QVERIFY(running.listen());
    QSignalSpy dial(&running, &SingleInstance::dialRequested);
    QSignalSpy raise(&running, &SingleInstance::raiseRequested);

    QProcess second;
    second.start(QStringLiteral(QUORVIN_BIN), arguments);
    // Serve the socket while the second copy talks to it.
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 20000);
    QCOMPARE(second.exitCode(), 1);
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
        SingleInstance other;
        QVERIFY(!other.tryBecomePrimary());
    }
    QCOMPARE(runQuorvin({QStringLiteral("0221 4711")}), 1);

    ::kill(program.processId(), SIGTERM);
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(!QFile::exists(SingleInstance::lockPath()));
}

void TstSingleInstance::lockOfKilledCopyDoesNotBlockNextStart() {
    QProcess program;
    startQuorvin(program);
    program.kill();
    QVERIFY(program.waitForFinished());
    QVERIFY(QFile::exists(SingleInstance::lockPath()));

    SingleInstance next;
    QVERIFY(next.tryBecomePrimary());
    QVERIFY(next.listen());
}

void TstSingleInstance::translateUsesStoredSettings() {
    QByteArray out, err;
    QCOMPARE(runQuorvin({"--translate", "+49 (0) 2234 567-89"}, &out), 0);
    QCOMPARE(out, QByteArray("dial: 056789\nstorage: 56789\n"));

    {
        QSettings stored(QStringLiteral("Holmbrek"), QStringLiteral("Quorvin"));
        stored.setValue("LocalSettings/EdiAreaCode/Text", "221");
        stored.setValue("LocalSettings/EdiAnzahlZiffern/Text", "3");
    }
    QCOMPARE(runQuorvin({"--translate", "0221 4711"}, &out), 0);
    QCOMPARE(out, QByteArray("dial: 04711\nstorage: 4711\n"));

    QSettings(QStringLiteral("Holmbrek"), QStringLiteral("Quorvin"))
        .setValue("LocalSettings/EdiAnzahlZiffern/Text", "");
    QCOMPARE(runQuorvin({"--translate", "0221 4711"}, &out, &err), 2);
    QVERIFY(out.isEmpty());
    QVERIFY(err.contains("kein gültiger Integerwert"));

    QCOMPARE(runQuorvin({"--version"}, &out), 0);
    QVERIFY(out.startsWith("Quorvin "));
}

QTEST_GUILESS_MAIN(TstSingleInstance)
#include "tst_singleinstance.moc"

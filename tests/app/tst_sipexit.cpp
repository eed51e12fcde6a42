// The real program with the softphone registered at kamailio ends on SIGTERM: the registrar
// forgets its contact at once, though the registration ran past the library's check of the
// network on a machine without a default route. The account is the one kamailio challenges:
// the program reads its password from a Secret Service (gnome-keyring on a session bus of the
// test's own) and answers the challenge of the de-registration too. Runs only in the namespace
// that scripts/sip/isolated makes (the program listens on the SIP port of every address there).
#include "SipTestPeers.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <qt6keychain/keychain.h>

using namespace qvn::test;

class TstSipExit : public QObject {
    Q_OBJECT
    SipServices services;
    QTemporaryDir home;
    QProcess bus;
    QProcess keyring;
    QProcess quorvin;

    int contacts() {
        return int(registeredContacts(services, services.user).value_or(QStringList{"?"}).size());
    }

    // A session bus and an unlocked gnome-keyring on it, both for this test only; the test
    // and the program find them through DBUS_SESSION_BUS_ADDRESS.
    bool startCredentialStore() {
        bus.start(QStringLiteral("dbus-daemon"),
                  {"--session", "--nofork", "--print-address=1",
                   "--address=unix:path=" + home.filePath("runtime/bus")});
        if (!bus.waitForStarted() || !bus.waitForReadyRead(5000))
            return false;
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.readLine().trimmed());
        qputenv("XDG_RUNTIME_DIR", home.filePath("runtime").toLocal8Bit());
        qputenv("XDG_DATA_HOME", home.filePath("data").toLocal8Bit());
        keyring.start(QStringLiteral("gnome-keyring-daemon"),
                      {"--foreground", "--unlock", "--components=secrets"});
        if (!keyring.waitForStarted())
            return false;
        keyring.write("keyring-of-the-test\n");
        keyring.closeWriteChannel();
        return true;
    }

    // Stores the account's password where the program's settings keep it.
    bool storePassword() {
        QKeychain::WritePasswordJob job(QStringLiteral("Quorvin"));
        job.setAutoDelete(false);
        job.setKey(QStringLiteral("LocalSettings/EdiSipPasswort"));
        job.setTextData(services.password);
        QSignalSpy done(&job, &QKeychain::Job::finished);
        job.start();
        return done.wait(10000) && job.error() == QKeychain::NoError;
    }

private Q_SLOTS:
    void initTestCase() {
        if (qEnvironmentVariable("QVN_SIP_ISOLATED") != QLatin1String("1"))
            QSKIP("runs in the namespace of scripts/sip/isolated");
        services = SipServices::fromEnvironment();
        if (!services.missing.isEmpty())
            QSKIP(qPrintable("SIP services not started, missing " + services.missing));
        for (const char* program : {"dbus-daemon", "gnome-keyring-daemon"}) {
            if (QStandardPaths::findExecutable(QLatin1String(program)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(program)));
        }
        for (const char* sub :
             {"/.config/Holmbrek", "/programdata", "/runtime", "/data", "/Holmbrek"})
            QVERIFY(QDir().mkpath(home.path() + QLatin1String(sub)));
        QFile::setPermissions(home.filePath("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(startCredentialStore());
        QVERIFY2(storePassword(), "the password could not be stored in gnome-keyring");
    }

    void sigtermUnregisters() {
        QFile conf(home.filePath(".config/Holmbrek/Quorvin.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write(QStringLiteral("[Main]\nCBDeviceSteuerung\\ItemIndex=3\n"
                                  "[Settings]\nCBFirstStartup\\Checked=false\n"
                                  "EdiDirectoryDB\\Text=%1/Holmbrek\nRGDirectoryDB\\ItemIndex=1\n"
                                  "CBRunMinimized\\Checked=true\n"
                                  "[LocalSettings]\nEdiSipServer\\Text=%2\nEdiSipUser\\Text=%3\n")
                       .arg(home.path(), services.server(), services.user)
                       .toUtf8());
        conf.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        env.insert(QStringLiteral("QUORVIN_PROGRAMDATA"), home.filePath("programdata"));
        quorvin.setProcessEnvironment(env);
        quorvin.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        quorvin.start(QStringLiteral(QUORVIN_BIN));
        QVERIFY(quorvin.waitForStarted());
        // The device is activated 3 s after the start.
        QTRY_COMPARE_WITH_TIMEOUT(contacts(), 1, 15000);
        QTest::qWait(6000); // past the library's network check, every 5 s
        QCOMPARE(contacts(), 1);
        ::kill(pid_t(quorvin.processId()), SIGTERM);
        QVERIFY(quorvin.waitForFinished(15000));
        QCOMPARE(quorvin.exitStatus(), QProcess::NormalExit);
        QCOMPARE(contacts(), 0);
    }

    void cleanupTestCase() {
        for (QProcess* process : {&quorvin, &keyring, &bus}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
        }
    }
};

QTEST_GUILESS_MAIN(TstSipExit)
#include "tst_sipexit.moc"

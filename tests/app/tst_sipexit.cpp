// The real program with the softphone registered at kamailio ends on SIGTERM: the registrar
// forgets its contact at once, though the registration ran past the library's check of the
// network on a machine without a default route. Runs only in the namespace that
// scripts/sip/isolated makes (the program listens on the SIP port of every address there).
#include "SipTestPeers.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

using namespace qvn::test;

namespace {
// kamailio challenges only the account of the services; this one registers without a
// password, which the program could not read here (no credential store).
const QString User = QStringLiteral("1002");
} // namespace

class TstSipExit : public QObject {
    Q_OBJECT
    SipServices services;
    QTemporaryDir home;
    QProcess quorvin;

    int contacts() {
        return int(registeredContacts(services, User).value_or(QStringList{"?"}).size());
    }

private Q_SLOTS:
    void initTestCase() {
        if (qEnvironmentVariable("QVN_SIP_ISOLATED") != QLatin1String("1"))
            QSKIP("runs in the namespace of scripts/sip/isolated");
        services = SipServices::fromEnvironment();
        if (!services.missing.isEmpty())
            QSKIP(qPrintable("SIP services not started, missing " + services.missing));
    }

    void sigtermUnregisters() {
        for (const char* sub : {"/.config/Holmbrek", "/programdata", "/runtime", "/Holmbrek"})
            QVERIFY(QDir().mkpath(home.path() + QLatin1String(sub)));
        QFile::setPermissions(home.filePath("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile conf(home.filePath(".config/Holmbrek/Quorvin.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write(QStringLiteral("[Main]\nCBDeviceSteuerung\\ItemIndex=3\n"
                                  "[Settings]\nCBFirstStartup\\Checked=false\n"
                                  "EdiDirectoryDB\\Text=%1/Holmbrek\nRGDirectoryDB\\ItemIndex=1\n"
                                  "CBRunMinimized\\Checked=true\n"
                                  "[LocalSettings]\nEdiSipServer\\Text=%2\nEdiSipUser\\Text=%3\n")
                       .arg(home.path(), services.server(), User)
                       .toUtf8());
        conf.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        env.remove(QStringLiteral("XDG_DATA_HOME"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath("runtime"));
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
        if (quorvin.state() != QProcess::NotRunning) {
            quorvin.kill();
            quorvin.waitForFinished();
        }
    }
};

QTEST_GUILESS_MAIN(TstSipExit)
#include "tst_sipexit.moc"

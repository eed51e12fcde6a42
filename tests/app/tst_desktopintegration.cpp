#include "StoredTapiDevice.h"
#include "telephony/linesim/LineSimControl.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace qvn;
using qvn::test::storeTapiDevice;

namespace {
const QString AppId = QStringLiteral("de.holmbrek.Quorvin");

struct Run {
    int exitCode = -1;
    QString output; // standard output and error
};

Run run(const QString& program, const QStringList& arguments,
        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {-1, program + QStringLiteral(" did not end: ") + process.errorString()};
    return {process.exitCode(), QString::fromLocal8Bit(process.readAll())};
}

QString lineSim(const QString& command) {
    try {
        return sendLineSimCommand({command}, 1000).output;
    } catch (const std::exception&) {
        return {};
    }
}
} // namespace

// Quorvin installed below a prefix as a package would install it, and used through the
// desktop's own tools: the launcher and the AppStream file pass their validators, and a tel:
// link opened with xdg-open is dialed by the running copy.
class TstDesktopIntegration : public QObject {
    Q_OBJECT
    QTemporaryDir prefix;

    QString installed(const QString& path) const { return prefix.filePath(path); }

private Q_SLOTS:
    void initTestCase() {
        const Run install = run(QStringLiteral("cmake"),
                                {"--install", QUORVIN_BUILD_DIR, "--prefix", prefix.path()});
        QVERIFY2(install.exitCode == 0, qPrintable(install.output));
    }

    void installsIntoTheStandardPlaces() {
        for (const QString& path :
             QStringList{"bin/quorvin", "share/applications/" + AppId + ".desktop",
                         "share/metainfo/" + AppId + ".metainfo.xml",
                         "share/icons/hicolor/scalable/apps/" + AppId + ".svg"})
            QVERIFY2(QFile::exists(installed(path)), qPrintable(path));
        for (int size : {16, 48, 256}) {
            const QImage icon(installed(
                QStringLiteral("share/icons/hicolor/%1x%1/apps/").arg(size) + AppId + ".png"));
            QCOMPARE(icon.size(), QSize(size, size));
        }
        const Run version = run(installed("bin/quorvin"), {"--version"});
        QCOMPARE(version.exitCode, 0);
    }

    void launcherAndDescriptionAreValid() {
        const Run desktop = run(QStringLiteral("desktop-file-validate"),
                                {installed("share/applications/" + AppId + ".desktop")});
        QCOMPARE(desktop.exitCode, 0);
        QVERIFY2(!desktop.output.contains(QStringLiteral("error")), qPrintable(desktop.output));
        const Run metainfo =
            run(QStringLiteral("appstreamcli"),
                {"validate", "--no-net", installed("share/metainfo/" + AppId + ".metainfo.xml")});
        QVERIFY2(metainfo.exitCode == 0, qPrintable(metainfo.output));
    }

    void telLinkOpenedOnTheDesktopIsDialed() {
        const QString applications = installed("share/applications");
        const Run cache = run(QStringLiteral("update-desktop-database"), {applications});
        QVERIFY2(cache.exitCode == 0, qPrintable(cache.output));

        // The desktop as xdg-open sees it: no known desktop environment, a display, the prefix
        // as the only system data folder, nothing of the user's own.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                 "GNOME_DESKTOP_SESSION_ID", "BROWSER"})
            env.remove(QString::fromLatin1(name));
        env.insert("DISPLAY", ":0"); // xdg-open asks for one; Qt stays offscreen
        env.insert("XDG_DATA_DIRS", installed("share"));
        env.insert("PATH", installed("bin") + ':' + env.value("PATH"));
        for (const QString& scheme : {"tel", "callto", "sip", "sips"}) {
            const Run handler = run(QStringLiteral("xdg-mime"),
                                    {"query", "default", "x-scheme-handler/" + scheme}, env);
            QCOMPARE(handler.output.trimmed(), AppId + ".desktop");
        }

        storeTapiDevice();
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.setProcessEnvironment(env);
        program.start(installed("bin/quorvin"));
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(lineSim("lines").contains(QStringLiteral("\topen")), 30000);

        const Run open = run(QStringLiteral("xdg-open"), {"tel:+49 221 1234567"}, env);
        QVERIFY2(open.exitCode == 0, qPrintable(open.output));
        // dialed on the line in its dial form: outside-line digit, national prefix, number
        QTRY_VERIFY_WITH_TIMEOUT(lineSim("calls").contains(QStringLiteral("002211234567")), 20000);

        // a hostile link is refused by the second start and never reaches the line
        const Run hostile = run(QStringLiteral("xdg-open"), {"sip:0221\x1b[2J@evil"}, env);
        QVERIFY(hostile.exitCode != 0);
        QVERIFY2(hostile.output.contains(QStringLiteral("Steuerzeichen")),
                 qPrintable(hostile.output));

        ::kill(pid_t(program.processId()), SIGTERM);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TstDesktopIntegration)
#include "tst_desktopintegration.moc"

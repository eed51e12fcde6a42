#include "PhonebookServers.h"
#include "base/AppPaths.h"
#include "data/TDMDbIsam.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <csignal>

using namespace qvn;

namespace {
// What the program's own walk (QUORVIN_SELFCHECK) wrote: kind, where, text, one line each.
struct ReportLine {
    QString kind, where, text;
};

QList<ReportLine> readReport(const QString& path) {
    QFile file(path);
    QList<ReportLine> lines;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return lines;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(u'\t');
        lines.append({parts.value(0), parts.value(1), parts.value(2)});
    }
    return lines;
}

bool isReady(const QString& path) {
    for (const ReportLine& line : readReport(path))
        if (line.kind == u"ready")
            return true;
    return false;
}

// Texts of the database engine or of Qt that must never reach the German window.
const QRegularExpression
    EngineEnglish(QStringLiteral(R"(\b(Unable to|table|No such|Error|failed)\b)"));
} // namespace

// The installed program as the user starts it, on databases that hold a row in every table its
// windows list: every settings page, every tab and settings form, every window of the call
// window is opened by the program's own walk; then SIGTERM arrives with a settings form open.
class TstProgramWalk : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyWindowOpensWithItsRowsAndWithoutABox();

private:
    QString dataDir;
};

void TstProgramWalk::initTestCase() {
    // the program keeps the folder relative to the user's data folder
    dataDir = paths::homePath() + QStringLiteral("/Daten");
    QVERIFY(QDir().mkpath(dataDir));
    {
        TDMDbIsam dm;
        dm.DataDir = dataDir;
        dm.ProgramDataDir = qEnvironmentVariable("QUORVIN_PROGRAMDATA");
        dm.TimAutoLogIn->setInterval(0);
        dm.TimReadAfterDatabaseOpen->setInterval(0);
        QSignalSpy prepared(&dm, &TDMDbIsam::preparationFinished);
        dm.startLogIn();
        QVERIFY(prepared.wait(10000));
        for (const char* table : {"QVNLdap", "QVNOutlook", "QVNDbs"})
            test::insertConnection(dm.DatabasePD(), QString::fromLatin1(table),
                                   {{QStringLiteral("ConnectionName"), QStringLiteral("Firma")}});
        dm.Database().exec(QStringLiteral(
            "INSERT INTO Kontakte (Name, Vorname, Arbeit) VALUES ('Berg', 'Anna', '0221 4711')"));
        dm.Database().exec(
            QStringLiteral("INSERT INTO CallLog (Zeitpunkt, CallID, Handle, CallerID, CalledID, "
                           "Richtung) VALUES ('2026-12-01 10:00:00', 1, 1, '4711', '20', 'ank')"));
        dm.Database().exec(QStringLiteral(
            "INSERT INTO QVNTether (ManagerText, Name, Vorname) VALUES ('m1', 'Kunz', 'Eva')"));
        dm.shutdown();
    }
    QSettings stored(QStringLiteral("Holmbrek"), QStringLiteral("Quorvin"));
    stored.setValue(QStringLiteral("Settings/CBFirstStartup/Checked"), false);
    stored.setValue(QStringLiteral("Settings/EdiDirectoryDB/Text"), dataDir);
}

void TstProgramWalk::everyWindowOpensWithItsRowsAndWithoutABox() {
    const QString report = QDir::home().filePath(QStringLiteral("walk.txt"));
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORVIN_SELFCHECK"), report);
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(QUORVIN_BIN));
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(isReady(report) || program.state() == QProcess::NotRunning, 120000);
    QVERIFY2(isReady(report), program.readAllStandardError().constData());

    // the LDAP settings form is open: the end must neither wait on a box nor hang
    ::kill(pid_t(program.processId()), SIGTERM);
    const bool ended = program.waitForFinished(20000);
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    QVERIFY2(ended, "still running 20 s after SIGTERM");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    QStringList faults;
    QSet<QString> gridsSeen;
    for (const ReportLine& line : readReport(report)) {
        if (line.kind == u"box")
            faults << QStringLiteral("box \"%1\": %2").arg(line.where, line.text);
        if (line.kind == u"text" && EngineEnglish.match(line.text).hasMatch())
            faults << QStringLiteral("English in %1: %2").arg(line.where, line.text);
        if (line.kind == u"grid") {
            const QString name = line.where.section(u'/', -1);
            // the grids of the tables filled above; search results and logs start empty
            const bool filled = name.startsWith(u"GridQVN") || name == u"GridTethBerechtigungen" ||
                                name == u"cxGridAllDBTableView1" ||
                                name == u"cxGridKontakteDBTableView1";
            if (!filled)
                continue;
            gridsSeen.insert(name);
            if (line.text.startsWith(u"0 rows") || line.text.endsWith(u" 0 columns"))
                faults << QStringLiteral("grid %1: %2").arg(line.where, line.text);
        }
    }
    // after the quit began no box may open: the program says such things on stderr only
    for (const QString& line : QString::fromUtf8(program.readAllStandardError()).split(u'\n'))
        if (line.startsWith(u"Fehler: ") || line.contains(u"Unable to"))
            faults << QStringLiteral("after the quit: ") + line;
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    QCOMPARE(gridsSeen,
             (QSet<QString>{"GridQVNLdap", "GridQVNOutlook", "GridQVNDbs", "GridTethBerechtigungen",
                            "cxGridAllDBTableView1", "cxGridKontakteDBTableView1"}));
}

QTEST_GUILESS_MAIN(TstProgramWalk)
#include "tst_programwalk.moc"

// The journal of the running program beside another program: the stock sqlite3 reads and
// writes it while Quorvin runs, Quorvin keeps its lock, and both sides' rows survive.
#include "FileLocks.h"

#include "base/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <csignal>

using namespace qvn;
using namespace qvn::test;

namespace {
QString runSqlite3(const QString& file, const QString& script) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {file});
    if (!p.waitForStarted())
        return QStringLiteral("no sqlite3");
    // Another program waits for Quorvin's short write transactions, as any careful one does.
    p.write(".timeout 20000\n" + script.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}
} // namespace

class TstRunningJournal : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void anotherProgramWritesBesideTheRunningJournal() {
        const QString folder = paths::defaultUserDataDir();
        const QString journal = folder + QStringLiteral("/DbQVN.sqlite");
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(QUORVIN_BIN));
        QVERIFY(program.waitForStarted());
        const qint64 pid = program.processId();
        // the first start makes the journal and opens it
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(journal) && !heldLocks(journal, pid).isEmpty(),
                                 20000);
        // the lock comes with the opening, the tables a moment later; the other program
        // writes once the start-up's schema steps are over (the catalog stays as it is)
        const auto catalog = [&] {
            return runSqlite3(journal, QStringLiteral("SELECT group_concat(name) FROM "
                                                      "(SELECT name FROM sqlite_master "
                                                      "ORDER BY name);\n"));
        };
        QString settled;
        QTRY_VERIFY_WITH_TIMEOUT(catalog().contains(QLatin1String("CallLog")), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QString now = catalog();
                const bool same = now == settled;
                settled = now;
                QTest::qWait(1000);
                return same;
            }(),
            60000);
        const QStringList locks = heldLocks(journal, pid);
        // a file dialog without a start folder lists the current folder: never the journal's
        const QString current = QFile::symLinkTarget(QStringLiteral("/proc/%1/cwd").arg(pid));
        QVERIFY2(QDir(current) != QDir(folder), qPrintable(current));

        QCOMPARE(
            runSqlite3(journal,
                       QStringLiteral("INSERT INTO CallLog (Zeitpunkt, CallID, Handle, CalledID) "
                                      "VALUES ('2026-12-13 09:00:00.000', 2, 2, '02212');\n"
                                      "SELECT count(*) FROM CallLog WHERE CallID = 2;\n"
                                      "PRAGMA integrity_check;\n")),
            QStringLiteral("1\nok"));
        QCOMPARE(heldLocks(journal, pid), locks);

        ::kill(pid_t(pid), SIGTERM);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(
            runSqlite3(journal, QStringLiteral("SELECT count(*) FROM CallLog WHERE CallID = 2;\n"
                                               "PRAGMA integrity_check;\n")),
            QStringLiteral("1\nok"));
    }
};

QTEST_GUILESS_MAIN(TstRunningJournal)
#include "tst_runningjournal.moc"

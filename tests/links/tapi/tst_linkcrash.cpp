// The TAPI link and the data module in a process of their own (qvn_line_journal_driver) on the
// simulated telephone line, killed (SIGKILL) during calls 20 times and started again: every call
// whose row was written is in the journal exactly once, every row is closed by the next start,
// the calls whose end was written keep their own end, and the database checks clean.
#include "data/DbConnection.h"
#include "telephony/linesim/LineSimControl.h"

#include <QDir>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace qvn;

namespace {

constexpr int Rounds = 20;

QSet<qint64> numbers(DbConnection& db, const QString& where) {
    QSet<qint64> found;
    QSqlQuery q = db.select("SELECT substr(CallerID, 5) FROM CallLog WHERE " + where);
    while (q.next())
        found.insert(q.value(0).toLongLong());
    return found;
}

// One run of the driver: the calls it brought in by their call ids (which start again in
// every run), and what it reported of them.
class DriverRun {
public:
    DriverRun(const QString& dataDir, const QString& programDataDir) {
        driver.start(LINE_JOURNAL_DRIVER, {dataDir, programDataDir});
    }
    ~DriverRun() {
        if (driver.state() != QProcess::NotRunning) {
            driver.kill();
            driver.waitForFinished();
        }
    }
    bool ready() {
        while (!lines.contains("R")) {
            if (!driver.waitForReadyRead(20000))
                return false;
            readReports();
        }
        return true;
    }
    // A call from 0221<n> arrives; false when the program did not take the command.
    bool incoming(qint64 n) {
        const LineSimReply reply =
            sendLineSimCommand({"incoming", "0", "0221" + QString::number(n)});
        if (!reply.ok)
            return false;
        callNumbers.insert(reply.output.trimmed().toUInt(), n);
        open << n;
        return true;
    }
    bool hangup(qint64 n) {
        open.removeOne(n);
        return sendLineSimCommand({"hangup", QString::number(callNumbers.key(n))}).ok;
    }
    void kill() {
        driver.kill();
        driver.waitForFinished(20000);
        readReports();
    }
    void readReports() {
        buffer += driver.readAllStandardOutput();
        const qsizetype end = buffer.lastIndexOf('\n');
        for (const QByteArray& line : buffer.left(end + 1).split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            lines << parts.first();
            if (parts.size() != 2)
                continue;
            const qint64 n = callNumbers.value(parts[1].toUInt(), -1);
            (parts[0] == "B" ? begun : ended).insert(n);
        }
        buffer = buffer.mid(end + 1);
    }

    QProcess driver;
    QByteArray buffer;
    QList<QByteArray> lines;
    QHash<quint32, qint64> callNumbers;
    QList<qint64> open; // calls not hung up by the far end
    QSet<qint64> begun, ended;
};

} // namespace

class TstLinkCrash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void killedDuringCallsLosesNoCallAndLeavesNoneOpen() {
        QTemporaryDir dir;
        const QString data = dir.filePath("data");
        const QString programData = dir.filePath("pd");
        QVERIFY(QDir().mkpath(data) && QDir().mkpath(programData));
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        qInfo("seed %u", seed);
        QSet<qint64> made, begun, ended;
        qint64 next = 1;
        for (int round = 0; round < Rounds; ++round) {
            DriverRun run(data, programData);
            QVERIFY2(run.ready(), run.driver.readAllStandardError().constData());
            // A few calls come and go; the kill comes while some still ring or talk.
            const int steps = 2 + random.bounded(8);
            for (int step = 0; step < steps || run.open.isEmpty(); ++step) {
                if (!run.open.isEmpty() && random.bounded(3) == 0) {
                    QVERIFY(run.hangup(run.open.at(random.bounded(run.open.size()))));
                } else {
                    made << next;
                    QVERIFY(run.incoming(next++));
                }
                QTest::qWait(random.bounded(15));
                run.readReports();
            }
            run.kill();
            begun.unite(run.begun);
            ended.unite(run.ended);

            DbConnection db("DbQVN");
            db.openFile(data + "/DbQVN.sqlite", false);
            QCOMPARE(db.scalar("PRAGMA integrity_check").toString(), QString("ok"));
            QVERIFY(numbers(db, "1").contains(run.begun));
        }
        {
            DriverRun last(data, programData); // a start that only closes what was left open
            QVERIFY(last.ready());
        }

        DbConnection db("DbQVN");
        db.openFile(data + "/DbQVN.sqlite", false);
        QCOMPARE(db.scalar("PRAGMA integrity_check").toString(), QString("ok"));
        QCOMPARE(db.scalar("SELECT count(*) FROM CallLog WHERE Disconnect IS NULL").toInt(), 0);
        QCOMPARE(db.scalar("SELECT count(*) - count(DISTINCT CallerID) FROM CallLog").toInt(), 0);
        const QSet<qint64> stored = numbers(db, "1");
        QVERIFY(stored.contains(begun));
        QVERIFY(made.contains(stored));
        // a call killed between its row and its report: at most one per round
        QVERIFY(stored.size() - begun.size() <= Rounds);
        const QSet<qint64> marked = numbers(db, "Dauer = 'unbekannt'");
        QVERIFY(!marked.intersects(ended));
        QVERIFY((stored - ended - marked).size() <= Rounds);
        qInfo("%lld calls, %lld rows, %lld ended, %lld closed by a later start",
              qint64(made.size()), qint64(stored.size()), qint64(ended.size()),
              qint64(marked.size()));
        QVERIFY2(!marked.isEmpty(), "no round was killed during a call");
        // answered calls that ended keep their duration
        QCOMPARE(db.scalar("SELECT count(*) FROM CallLog WHERE Connect IS NOT NULL AND "
                           "Dauer <> 'unbekannt' AND DauerSek IS NULL")
                     .toInt(),
                 0);
        QVERIFY(db.scalar("SELECT count(*) FROM CallLog WHERE Connect IS NOT NULL").toInt() > 0);
    }
};

QTEST_GUILESS_MAIN(TstLinkCrash)
#include "tst_linkcrash.moc"

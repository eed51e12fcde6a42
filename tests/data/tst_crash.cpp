#include "data/DbConnection.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace qvn;

namespace {

// What a writer run reported: the calls whose row was committed, and those whose end was.
struct Reported {
    QSet<qint64> begun;
    QSet<qint64> ended;
    void read(const QByteArray& lines) {
        for (const QByteArray& line : lines.split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() != 2)
                continue;
            (parts[0] == "B" ? begun : ended).insert(parts[1].toLongLong());
        }
    }
};

QStringList column(DbConnection& db, const QString& sql) {
    QStringList out;
    QSqlQuery q = db.select(sql);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace

// Processes killed (SIGKILL) in the middle of calls: no committed row is lost, the database
// opens and checks clean, and the next run neither takes a row left open for one of its own
// calls (the identifiers start again) nor leaves it open: every call is in the journal once,
// closed, and the calls whose end was never seen carry the mark.
class TstCrash : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    void runWriter(qint64 first, qint64 count, Reported& reported, bool kill) {
        QProcess writer;
        QStringList args{dir.filePath("data"), dir.filePath("pd"), QString::number(first)};
        if (!kill)
            args << QString::number(count);
        writer.start(JOURNAL_WRITER, args);
        QVERIFY(writer.waitForStarted());
        QByteArray output;
        while (kill && reported.begun.size() < count) {
            QVERIFY2(writer.waitForReadyRead(20000), "writer stopped writing");
            output += writer.readAllStandardOutput();
            const qsizetype end = output.lastIndexOf('\n');
            reported.read(output.left(end + 1));
            output = output.mid(end + 1);
        }
        if (kill)
            writer.kill();
        QVERIFY(writer.waitForFinished(20000));
        QCOMPARE(writer.exitStatus(), kill ? QProcess::CrashExit : QProcess::NormalExit);
        reported.read(output + writer.readAllStandardOutput());
    }

private Q_SLOTS:
    void killedWritersLoseNoCallAndLeaveNoneOpen() {
        QVERIFY(QDir().mkpath(dir.filePath("data")));
        QVERIFY(QDir().mkpath(dir.filePath("pd")));
        DbConnection memory("Memory");
        memory.openMemory();
        Reported all;
        qint64 next = 1;
        for (int round = 0; round < 12; ++round) {
            Reported run;
            const qint64 wanted = 20 + QRandomGenerator::global()->bounded(200);
            runWriter(next, wanted, run, true);
            all.begun.unite(run.begun);
            all.ended.unite(run.ended);

            DbConnection db("DbQVN");
            db.openFile(dir.filePath("data/DbQVN.sqlite"));
            QCOMPARE(db.scalar("PRAGMA integrity_check").toString(), QString("ok"));
            QCOMPARE(db.scalar("SELECT count(*) - count(DISTINCT CalledID) FROM CallLog").toInt(),
                     0);
            // the row of a call killed before it was reported still takes its number
            next = db.scalar("SELECT max(CAST(substr(CalledID, 5) AS INTEGER)) FROM CallLog")
                       .toLongLong() +
                   1;
        }
        Reported last;
        runWriter(next, 0, last, false); // a run that only opens the journal

        DbConnection db("DbQVN");
        db.openFile(dir.filePath("data/DbQVN.sqlite"));
        QCOMPARE(db.scalar("PRAGMA integrity_check").toString(), QString("ok"));
        QCOMPARE(db.scalar("SELECT count(*) FROM CallLog WHERE Disconnect IS NULL").toInt(), 0);
        QCOMPARE(db.scalar("SELECT count(*) - count(DISTINCT CalledID) FROM CallLog").toInt(), 0);
        QSet<qint64> stored;
        for (const QString& n : column(db, "SELECT substr(CalledID, 5) FROM CallLog"))
            stored.insert(n.toLongLong());
        QVERIFY(stored.contains(all.begun));
        // rows beyond the reported ones: calls killed between their commit and their report
        QVERIFY(stored.size() - all.begun.size() <= 12);
        QSet<qint64> marked;
        for (const QString& n :
             column(db, "SELECT substr(CalledID, 5) FROM CallLog WHERE Dauer = 'unbekannt'"))
            marked.insert(n.toLongLong());
        QVERIFY(!marked.intersects(all.ended));
        // not reported as ended and not marked: killed after the end was committed
        QVERIFY((stored - all.ended - marked).size() <= 12);
        QVERIFY2(!marked.isEmpty(), "no round was killed during a call");
    }
};

QTEST_GUILESS_MAIN(TstCrash)
#include "tst_crash.moc"

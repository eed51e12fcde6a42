#include "data/DbConnection.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace qvn;

// A process killed (SIGKILL) while it writes journal rows loses no committed row and leaves a
// database that opens and checks clean.
class TstCrash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void killedWriterKeepsCommittedRows() {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath("data")));
        QVERIFY(QDir().mkpath(dir.filePath("pd")));
        int nextId = 1;
        for (int round = 0; round < 5; ++round) {
            QProcess writer;
            writer.start(JOURNAL_WRITER,
                         {dir.filePath("data"), dir.filePath("pd"), QString::number(nextId)});
            QVERIFY(writer.waitForStarted());
            const int wanted = 50 + int(QRandomGenerator::global()->bounded(400));
            int lastCommitted = 0;
            QByteArray pending;
            while (lastCommitted - nextId + 1 < wanted) {
                QVERIFY2(writer.waitForReadyRead(20000), "writer stopped writing");
                pending += writer.readAllStandardOutput();
                const qsizetype end = pending.lastIndexOf('\n');
                if (end < 0)
                    continue;
                const QList<QByteArray> lines = pending.left(end).split('\n');
                lastCommitted = lines.last().toInt();
                pending = pending.mid(end + 1);
            }
            writer.kill();
            QVERIFY(writer.waitForFinished());
            QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

            DbConnection memory("Memory");
            memory.openMemory();
            DbConnection db("DbQVN");
            db.openFile(dir.filePath("data/DbQVN.sqlite"));
            QCOMPARE(db.scalar("PRAGMA integrity_check").toString(), QString("ok"));
            QCOMPARE(
                db.scalar("SELECT count(*) FROM CallLog WHERE CallID <= :L", {{"L", lastCommitted}})
                    .toInt(),
                lastCommitted);
            nextId = db.scalar("SELECT max(CallID) FROM CallLog").toInt() + 1;
        }
    }
};

QTEST_GUILESS_MAIN(TstCrash)
#include "tst_crash.moc"

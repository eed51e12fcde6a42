// The journal on real file systems that fail: a small tmpfs filled up (disk full) and a data
// folder mounted read-only. Needs the right to mount (root); the mounts live in a mount
// namespace of this process only and vanish with it.
#include "DataModuleFixture.h"
#include "ScriptedPrompter.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <sched.h>
#include <sys/mount.h>

using namespace qvn;
using namespace qvn::test;

namespace {

QString mountProblem;

// A mount namespace of our own, so no mount made here is seen outside or outlives the test.
void enterPrivateMountNamespace() {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr))
        mountProblem = QStringLiteral("no mount namespace of our own (needs root): %1")
                           .arg(QString::fromLocal8Bit(strerror(errno)));
}

bool mountTmpfs(const QString& dir, const char* size) {
    const QByteArray options = QByteArray("size=") + size;
    return ::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, options.constData()) ==
           0;
}

// Makes `dir` a read-only (or again writable) view of itself.
bool bindReadOnly(const QString& dir, bool readOnly) {
    const QByteArray path = QFile::encodeName(dir);
    if (readOnly && ::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0)
        return false;
    const unsigned long flags = MS_REMOUNT | MS_BIND | (readOnly ? MS_RDONLY : 0);
    return ::mount(nullptr, path.constData(), nullptr, flags, nullptr) == 0;
}

// Fills the file system of `dir` to the last byte; the filler is removed to make room again.
bool fill(const QString& dir) {
    QFile filler(dir + "/filler");
    if (!filler.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
    return true;
}

int writeCall(TDMDbIsam& dm, int id) {
    return dm.CreateRecordLog(id, id, false, true, "", "0221" + QString::number(id), "", "109");
}

} // namespace

class TstStorageFaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        if (!mountProblem.isEmpty())
            QSKIP(qPrintable(mountProblem));
    }

    // Told once while the disk stays full, the journal goes on once there is room, and a disk
    // that fills up again is told again.
    void fullDiskIsToldOnceAndTheJournalGoesOn() {
        ScriptedPrompter prompter;
        DataModuleFixture f;
        QVERIFY(mountTmpfs(f.dataDir(), "1m"));
        QVERIFY(f.open());
        QCOMPARE(writeCall(f.dm, 1), 0);
        QVERIFY(fill(f.dataDir()));
        // kept until there is room again
        QCOMPARE(writeCall(f.dm, 2), 0);
        QCOMPARE(writeCall(f.dm, 3), 0);
        QCOMPARE(prompter.shown.size(), 1);
        const QString told = prompter.shown.first().text;
        QVERIFY2(told.contains("kein Platz mehr frei") && told.contains(f.dataDir()),
                 qPrintable(told));

        QVERIFY(QFile::remove(f.dataDir() + "/filler"));
        QCOMPARE(writeCall(f.dm, 4), 0);
        QCOMPARE(f.dm.Database().scalar("SELECT group_concat(CallID) FROM CallLog").toString(),
                 QString("1,2,3,4"));
        QVERIFY(fill(f.dataDir()));
        QCOMPARE(writeCall(f.dm, 5), 0);
        QCOMPARE(prompter.shown.size(), 2);
        QCOMPARE(f.dm.Database().scalar("PRAGMA integrity_check").toString(), QString("ok"));
    }

    // A journal folder that cannot be written stops the opening with the cause; the calls made
    // meanwhile are kept, and once the folder can be written the journal opens again by itself
    // and stores them.
    void readOnlyFolderIsNamedAndTheJournalGoesOnWhenWritable() {
        ScriptedPrompter prompter;
        DataModuleFixture f;
        QVERIFY(f.open());
        QCOMPARE(writeCall(f.dm, 1), 0);
        f.dm.shutdown();
        QVERIFY(bindReadOnly(f.dataDir(), true));
        QSignalSpy prepared(&f.dm, &TDMDbIsam::preparationFinished);
        f.dm.startLogIn();
        QTRY_COMPARE(prompter.exceptions().size(), 1);
        const QString told = prompter.exceptions().first();
        QVERIFY2(told.contains("schreibgeschützt") && told.contains(f.dataDir()), qPrintable(told));
        QCOMPARE(writeCall(f.dm, 2), 0);
        QTest::qWait(100);
        QVERIFY(!f.dm.isJournalWorking());

        QVERIFY(bindReadOnly(f.dataDir(), false));
        QTRY_VERIFY(f.dm.isJournalWorking());
        QCOMPARE(writeCall(f.dm, 3), 0);
        QCOMPARE(f.dm.Database().scalar("SELECT group_concat(CallID) FROM CallLog").toString(),
                 QString("1,2,3"));
        QCOMPARE(prompter.exceptions().size(), 1);
    }
};

int main(int argc, char* argv[]) {
    enterPrivateMountNamespace(); // before any thread starts
    QCoreApplication app(argc, argv);
    TstStorageFaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_storagefaults.moc"

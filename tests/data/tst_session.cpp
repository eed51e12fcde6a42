/*
 * Takes the data module through its life, from log-in over opening and table preparation to a
 * working journal and shutdown, and checks what the user is told on the way. Successful openings
 * go through the fixture's open(); tests that expect a failure call startLogIn() and wait for the
 * message, because the chain runs on in the event loop. While the journal cannot be opened, calls
 * handed in are kept, retries stay silent, and the calls are stored once it works. Messages are
 * collected by a prompter made anew for each test.
 */
#include "DataModuleFixture.h"
#include "FileLocks.h"
#include "ScriptedPrompter.h"
#include "data/DamagedFileCopy.h"
#include "data/DbConnection.h"
#include "data/RetentionSetting.h"
#include "data/TableStructure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

using namespace qvn;
using namespace qvn::test;

namespace {
// The id serves as both leading numbers and as the end of the phone number, so id 1 gives 02211
// and can be found again as CallID 1. The result is 0 for a call that is stored and also for one
// that is only kept, so tests have to look into the table to tell the two apart.
int writeCall(TDMDbIsam& dm, int id) {
    return dm.CreateRecordLog(id, id, false, true, "", "0221" + QString::number(id), "", "109");
}
} // namespace

class TstSession : public QObject {
    Q_OBJECT
    std::unique_ptr<ScriptedPrompter> prompter;

private Q_SLOTS:
    void init() { prompter = std::make_unique<ScriptedPrompter>(); }
    // Destroys the prompter before init() makes the next one. Assigning over a live one would
    // construct the new object first and have two at the same time.
    void cleanup() { prompter.reset(); }

    // Uses the bare module without the fixture: constructing it must neither open a file nor start
    // a timer, though the intervals are already set.
    void creationLeavesEverythingClosed() {
        TDMDbIsam dm;
        QVERIFY(!dm.isConnected());
        QVERIFY(!dm.TimAutoLogIn->isActive());
        QVERIFY(!dm.TimReadAfterDatabaseOpen->isActive());
        QCOMPARE(dm.TimAutoLogIn->interval(), 1000);
        QCOMPARE(dm.TimReadAfterDatabaseOpen->interval(), 1000);
        QVERIFY(!dm.QueSelCallLog());
    }

    void freshFoldersGetBothDatabases() {
        DataModuleFixture f;
        QVERIFY(f.open());
        QVERIFY(QFile::exists(f.dataDir() + "/DbQVN.sqlite"));
        QVERIFY(QFile::exists(f.programDataDir() + "/DbProgramData.sqlite"));
        QVERIFY(structure::tableExists(f.dm.Database(), "CallLog"));
        QVERIFY(structure::tableExists(f.dm.DatabasePD(), "QVNZieltasten"));
        QVERIFY(f.dm.QueSelCallLog());
        QVERIFY(!f.dm.ContactKeysAdded());
        QVERIFY(prompter->shown.isEmpty());
    }

    // The kept names stand in alphabetical order, because the test reads them back sorted by Name.
    void retentionKeepsOnlyTheLastDays_data() {
        QTest::addColumn<QString>("days");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("1: only today") << "1" << QStringList{"heute"};
        QTest::newRow("2: today and yesterday") << "2" << QStringList{"gestern", "heute"};
        QTest::newRow("empty: no purge") << "" << QStringList{"alt", "gestern", "heute"};
        QTest::newRow("0: no purge") << "0" << QStringList{"alt", "gestern", "heute"};
    }
    void retentionKeepsOnlyTheLastDays() {
        QFETCH(QString, days);
        QFETCH(QStringList, kept);
        DataModuleFixture f;
        QVERIFY(f.open());
        const QDate today = QDate::currentDate();
        const auto add = [&](const QDateTime& when, const QString& name) {
            f.dm.Database().exec("INSERT INTO CallLog (Zeitpunkt, CallID, Handle, Name, CalledID) "
                                 "VALUES (:Z, 1, 1, :N, '1')",
                                 {{"Z", when}, {"N", name}});
        };
        // The three times sit at the edges of the days: the first moment of today, the last
        // millisecond of yesterday and noon of the day before. With 1 day the cut falls between
        // the first two, with 2 days between the last two.
        add(QDateTime(today, QTime(0, 0)), "heute");
        add(QDateTime(today.addDays(-1), QTime(23, 59, 59, 999)), "gestern");
        add(QDateTime(today.addDays(-2), QTime(12, 0)), "alt");
        // Set only after the first opening, which had to create the table for the rows. The second
        // opening then purges with the new value.
        f.settings.days = days;
        QVERIFY(f.open()); // the purge runs at every opening
        QSqlQuery q = f.dm.Database().select("SELECT Name FROM CallLog ORDER BY Name");
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        QCOMPARE(names, kept);
    }

    void reopeningInANewFolderCreatesTablesThere() {
        DataModuleFixture f;
        QVERIFY(f.open());
        f.dm.CreateRecordLog(1, 1, false, true, "", "123", "", "109");
        const QString newDir = f.dir.filePath("neu");
        QVERIFY(QDir().mkpath(newDir));
        // The folder is changed while the first journal is still open. The next opening has to
        // switch files, and the count of 0 shows that the call recorded before stayed in the old
        // one.
        f.dm.DataDir = newDir;
        QVERIFY(f.open());
        QVERIFY(QFile::exists(newDir + "/DbQVN.sqlite"));
        QCOMPARE(f.dm.Database().scalar("SELECT count(*) FROM CallLog").toInt(), 0);
    }

    // A damaged journal is kept as it is, and a copy of it is made before anything else.
    void fileThatIsNoDatabaseStopsTheChain() {
        DataModuleFixture f;
        const QString path = f.dataDir() + "/DbQVN.sqlite";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The size is generous on purpose: SQLite takes an empty file for a new database, so the
        // file needs content that is not a database header.
        const QByteArray junk(8192, 'x');
        file.write(junk);
        file.close();
        QSignalSpy prepared(&f.dm, &TDMDbIsam::preparationFinished);
        f.dm.startLogIn();
        QTRY_COMPARE(prompter->exceptions().size(), 1);
        // the cause in German with the file, the engine's own words kept for support
        const QString shown = prompter->exceptions().first();
        QVERIFY2(shown.startsWith("Die Datenbank konnte nicht geöffnet werden."),
                 qPrintable(shown));
        QVERIFY(shown.contains(path));
        QVERIFY(shown.contains("Die Datei ist beschädigt."));
        QVERIFY(shown.contains("not a database"));
        // Leaves the event loop time to deliver a late preparationFinished, which would otherwise
        // slip past the count of 0.
        QTest::qWait(50);
        QCOMPARE(prepared.count(), 0);
        QVERIFY(!f.dm.isConnected());
        QVERIFY(!f.dm.QueSelCallLog());
        // the call is kept for the journal; no copy or message follows the retries
        QCOMPARE(f.dm.CreateRecordLog(1, 1, false, true, "", "1", "", "2"), 0);
        QTest::qWait(100);
        QCOMPARE(prompter->exceptions().size(), 1);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), junk);
        file.close();

        // A copy as found lies beside it, named in the message; a second start makes another
        // and leaves the first alone.
        const auto copies = [&] {
            // Reads the folder afresh at each call, so the same lambda shows the state before and
            // after the second start.
            return QDir(f.dataDir()).entryList({"DbQVN-beschaedigt-*.sqlite"}, QDir::Files);
        };
        QCOMPARE(copies().size(), 1);
        const QString first = f.dataDir() + "/" + copies().first();
        QVERIFY2(shown.contains(first), qPrintable(shown));
        QFile copy(first);
        QVERIFY(copy.open(QIODevice::ReadWrite));
        QCOMPARE(copy.readAll(), junk);
        // Reading has left the position at the end of the file, so this appends. Junk plus marker
        // further down then proves that the second start did not write over the first copy.
        copy.write("marked by the user");
        copy.close();
        f.dm.startLogIn();
        QTRY_COMPARE(prompter->exceptions().size(), 2);
        QCOMPARE(copies().size(), 2);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), junk + "marked by the user");
        QStringList names = copies();
        // Taking out the first copy leaves the name of the new one, which the second message has
        // to contain.
        names.removeOne(QFileInfo(first).fileName());
        QVERIFY(prompter->exceptions().last().contains(f.dataDir() + "/" + names.first()));
    }

    // A damaged journal replaced while the program runs (here: moved away) is opened by
    // itself, with the calls made meanwhile, and no further message or copy.
    void damagedJournalReplacedIsOpenedWithTheKeptCalls() {
        DataModuleFixture f;
        const QString path = f.dataDir() + "/DbQVN.sqlite";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'x'));
        file.close();
        f.dm.startLogIn();
        QTRY_COMPARE(prompter->exceptions().size(), 1);
        QCOMPARE(writeCall(f.dm, 1), 0);
        QTest::qWait(100);
        QVERIFY(f.dm.isJournalOff());
        // With the file gone, the next retry finds nothing damaged and creates a new journal. The
        // call handed in before has to turn up there.
        QVERIFY(QFile::rename(path, path + ".alt"));
        QTRY_VERIFY(f.dm.isJournalWorking());
        QCOMPARE(f.dm.Database().scalar("SELECT group_concat(CallID) FROM CallLog").toString(),
                 QString("1"));
        QCOMPARE(prompter->exceptions().size(), 1);
        QCOMPARE(QDir(f.dataDir()).entryList({"DbQVN-beschaedigt-*"}, QDir::Files).size(), 1);
    }

    // The copy of a damaged journal is made while its connections are open: it keeps their
    // locks (closing a descriptor of the file would drop them all) and holds what was stored.
    void copyOfAnOpenJournalKeepsItsLocks() {
        DataModuleFixture f;
        QVERIFY(f.open());
        QCOMPARE(writeCall(f.dm, 1), 0);
        const QString journal = f.dm.Database().filePath();
        // the connections' lasting locks; a passing read adds one now and then
        QStringList lasting = heldLocks(journal);
        for (int i = 0; i < 5; ++i) {
            QTest::qWait(20);
            const QStringList now = heldLocks(journal);
            lasting.removeIf([&](const QString& lock) { return !now.contains(lock); });
        }
        // An empty list would let the final loop pass without checking a single lock.
        QVERIFY(!lasting.isEmpty());
        const QString copy = keepDamagedCopy(journal);
        QVERIFY(!copy.isEmpty());
        const QStringList after = heldLocks(journal);
        for (const QString& lock : lasting)
            QVERIFY2(after.contains(lock), qPrintable(lock));
        // Opens the copy over a connection of its own, to show that it is a complete database with
        // the stored call and not merely a file.
        DbConnection copied("Kopie");
        copied.openFile(copy, false);
        QCOMPARE(copied.scalar("SELECT count(*) FROM CallLog").toInt(), 1);
    }

    // No data folder stored: the journal opens in the default data folder, not in whatever
    // folder the program was started from, and the user learns where it is.
    void emptyDataFolderTakesTheDefaultFolderAndSaysSo() {
        DataModuleFixture f;
        const QString startedIn = f.dir.filePath("gestartet");
        QVERIFY(QDir().mkpath(startedIn));
        const QString home = QDir::currentPath();
        // The program now stands in an empty folder of its own, so a journal created relative to
        // the current folder would be found there at the end.
        QVERIFY(QDir::setCurrent(startedIn));
        qputenv("XDG_DATA_HOME", f.dir.filePath("xdg").toLocal8Bit());
        f.dm.DataDir = "";
        // The result is only remembered here. A failing QVERIFY returns from the test at once and
        // would leave the changed current folder to the tests that follow.
        const bool opened = f.open();
        QDir::setCurrent(home);
        QVERIFY(opened);
        const QString expected = f.dir.filePath("xdg/Holmbrek/DbQVN.sqlite");
        QCOMPARE(f.dm.Database().filePath(), expected);
        QVERIFY(QFile::exists(expected));
        QVERIFY(QDir(startedIn).isEmpty());
        QCOMPARE(prompter->shown.size(), 1);
        QCOMPARE(prompter->shown[0].caption, QString("Hinweis"));
        QVERIFY(prompter->shown[0].text.contains(f.dir.filePath("xdg/Holmbrek")));
    }

    // The journal opens while the hint on the default folder is still open: the calls made
    // meanwhile are in it.
    void hintOnTheDefaultFolderDoesNotHoldUpTheJournal() {
        DataModuleFixture f;
        qputenv("XDG_DATA_HOME", f.dir.filePath("xdg").toLocal8Bit());
        f.dm.DataDir = "";
        bool workedWhileOpen = false;
        prompter->whileNextOpen(caption::Hint, [&] {
            writeCall(f.dm, 1);
            // qWaitFor keeps the event loop running while the hint is open, so the opening can go
            // on behind it. One call is made before this and one after, which covers a kept call
            // as well as one stored directly.
            workedWhileOpen = QTest::qWaitFor([&] { return f.dm.isJournalWorking(); }, 5000);
            writeCall(f.dm, 2);
        });
        QVERIFY(f.open());
        QVERIFY(workedWhileOpen);
        QCOMPARE(f.dm.Database().scalar("SELECT group_concat(CallID) FROM CallLog").toString(),
                 QString("1,2"));
        QCOMPARE(prompter->shown.size(), 1);
    }

    // A stored data folder that does not exist yet is made, as the program-data folder is.
    void missingDataFolderIsMade() {
        DataModuleFixture f;
        // Two levels are missing, so making only the last folder would not be enough.
        f.dm.DataDir = f.dir.filePath("neu/tiefer");
        QVERIFY(f.open());
        QVERIFY(QFile::exists(f.dm.DataDir + "/DbQVN.sqlite"));
        QVERIFY(prompter->shown.isEmpty());
    }

    // A data folder that cannot be made is told once; the journal stays off, keeps the calls,
    // and opens by itself once the folder can be made.
    void dataFolderThatCannotBeMadeIsRetried() {
        DataModuleFixture f;
        const QString blocker = f.dir.filePath("blockiert");
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // A folder below a plain file cannot be created, whatever rights the user has. Removing
        // that file later clears the obstacle without touching the setting.
        f.dm.DataDir = blocker + "/daten";
        f.dm.startLogIn();
        QTRY_COMPARE(prompter->exceptions().size(), 1);
        QVERIFY2(prompter->exceptions().first().contains(f.dm.DataDir),
                 qPrintable(prompter->exceptions().first()));
        QCOMPARE(writeCall(f.dm, 1), 0);
        QTest::qWait(100);
        QVERIFY(!f.dm.isJournalWorking() && f.dm.isJournalOff());
        QCOMPARE(prompter->exceptions().size(), 1);

        QVERIFY(QFile::remove(blocker));
        // Nothing calls startLogIn() again, so the retries alone have to make the folder, open the
        // journal and store the kept call.
        QTRY_VERIFY(f.dm.isJournalWorking());
        QVERIFY(!f.dm.isJournalOff());
        QCOMPARE(f.dm.Database().scalar("SELECT group_concat(CallID) FROM CallLog").toString(),
                 QString("1"));
        QCOMPARE(prompter->exceptions().size(), 1);
    }

    void missingProgramDataFolderIsMadeAgain() {
        DataModuleFixture f;
        // Removes the folder the fixture has set up, so the opening has to create it before it can
        // place the file there.
        QVERIFY(QDir(f.programDataDir()).removeRecursively());
        QVERIFY(f.open());
        QVERIFY(QFile::exists(f.programDataDir() + "/DbProgramData.sqlite"));
        QVERIFY(prompter->shown.isEmpty());
    }

    void unusableFolderStopsTheChain() {
        DataModuleFixture f;
        // a path below a plain file can never be a folder, whoever runs the test
        QFile blocker(f.dir.filePath("datei"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        f.dm.DataDir = blocker.fileName() + "/Holmbrek";
        QSignalSpy prepared(&f.dm, &TDMDbIsam::preparationFinished);
        f.dm.startLogIn();
        QTRY_COMPARE(prompter->exceptions().size(), 1);
        QTest::qWait(50);
        QCOMPARE(prepared.count(), 0);
        QVERIFY(!f.dm.isConnected());
    }

    void preparationErrorStopsBeforeLateStartUp() {
        DataModuleFixture f;
        {
            DbConnection seed("DbQVN");
            seed.openFile(f.dataDir() + "/DbQVN.sqlite", false);
            // The view lets the file open normally and makes only the preparation fail, at the
            // contacts table. The block around it ends the seeding connection before the module
            // opens the same file.
            seed.exec("CREATE VIEW Kontakte AS SELECT 1 AS ID");
        }
        QSignalSpy prepared(&f.dm, &TDMDbIsam::preparationFinished);
        f.dm.startLogIn();
        QTRY_COMPARE(prompter->exceptions().size(), 1);
        QTest::qWait(50);
        QCOMPARE(prepared.count(), 0);
        QVERIFY(!f.dm.QueSelCallLog());
        // QVNAlarme comes after the contacts, so its absence shows that the preparation stopped at
        // the error and did not carry on with later tables.
        QVERIFY(!structure::tableExists(f.dm.Database(), "QVNAlarme"));
    }

    void shutdownClosesEverything() {
        DataModuleFixture f;
        QVERIFY(f.open());
        f.dm.shutdown();
        QVERIFY(!f.dm.isConnected());
        QVERIFY(!f.dm.DatabasePD().isOpen());
        QVERIFY(!f.dm.Memory().isOpen());
        QVERIFY(!f.dm.QueSelCallLog());
        // The record sets have to go together with their databases, since one that outlived its
        // connection could no longer be used.
        QVERIFY(!f.dm.TabKontakte());
    }

    void retentionFieldChecks_data() {
        QTest::addColumn<QString>("text");
        // The result of the check travels as an int, so the data table and the comparison need no
        // support for the enum type.
        QTest::addColumn<int>("check");
        QTest::addColumn<bool>("message");
        QTest::newRow("180") << "180" << int(RetentionCheck::Accepted) << false;
        QTest::newRow("1") << "1" << int(RetentionCheck::Accepted) << false;
        QTest::newRow("1000") << "1000" << int(RetentionCheck::Accepted) << false;
        QTest::newRow("0") << "0" << int(RetentionCheck::OutOfRange) << true;
        QTest::newRow("1001") << "1001" << int(RetentionCheck::OutOfRange) << true;
        // An empty field is refused as well, but silently: the field check returns false without a
        // message, unlike for 0 and 1001.
        QTest::newRow("empty") << "" << int(RetentionCheck::Empty) << false;
    }
    void retentionFieldChecks() {
        QFETCH(QString, text);
        QFETCH(int, check);
        QFETCH(bool, message);
        QCOMPARE(int(checkRetentionDays(text)), check);
        QCOMPARE(validateRetentionDaysField(text), check == int(RetentionCheck::Accepted));
        QCOMPARE(prompter->texts(),
                 message ? QStringList{"Hier wird ein Wert zwischen 1 - 1001 erwartet!"}
                         : QStringList{});
        if (message)
            QCOMPARE(prompter->shown.first().caption, QString("Info"));
    }
};

QTEST_MAIN(TstSession)
#include "tst_session.moc"

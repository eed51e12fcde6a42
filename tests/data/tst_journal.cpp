/*
 * Plays the events of telephone calls into a real data module and reads back with SQL what the
 * journal stored. A call runs through CreateRecordLog, which adds its row, the UpdRecordLog
 * functions, which find that row again by the call's identifiers, and UpdCallLogName, which enters
 * the contact's name. Creating gives 0, or -1 when the write fails; the updates usually give the
 * number of rows written, so these results are checked along with the rows. Other tests close,
 * lock or disturb the journal, or open it again, and check that calls are kept and messages shown
 * once. Each test has a new module and a new prompter, and the prompter must be there first.
 */
#include "DataModuleFixture.h"
#include "ForeignLock.h"
#include "QueryRows.h"
#include "ScriptedPrompter.h"
#include "SearchIndexSegments.h"
#include "base/NumberTranslator.h"
#include "data/JournalErrorNotice.h"
#include "data/LiveTable.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>
#include <cerrno>

using namespace qvn;
using namespace qvn::test;

namespace {

// Connect and end of most calls here. They lie 1 h 2 min 3.9 s apart, which is stored as 3723
// seconds and 01:02:03: the fraction is cut off, not rounded up.
const QDateTime T10(QDate(2026, 12, 13), QTime(10, 0, 0, 0));
const QDateTime T11(QDate(2026, 12, 13), QTime(11, 2, 3, 900));

// Dialing rules a test fills in itself and installs with setDialingSettings in place of the usual
// ones.
struct FixedRules : DialingSettings {
    DialingRules rules;
    DialingRules dialingRules() const override { return rules; }
};

} // namespace

class TstJournal : public QObject {
    Q_OBJECT
    std::unique_ptr<DataModuleFixture> f;
    // Declared after the module, so members left to themselves would be destroyed prompter first;
    // cleanup() therefore resets both by hand in the right order.
    std::unique_ptr<ScriptedPrompter> prompter;

    TDMDbIsam& dm() { return f->dm; }
    DbConnection& Database() { return f->dm.Database(); }
    QStringList rows(const QString& sql) { return firstColumn(dm().Database(), sql); }
    // The expression is pasted into the SQL, so it may join several columns. A NULL among them
    // makes the whole text NULL and the result empty, hence the ifnull in many expressions. With a
    // CallID used twice it shows only one row; such tests use rows().
    QString row(int callId, const QString& expr) {
        return dm()
            .Database()
            .scalar("SELECT " + expr + " FROM CallLog WHERE CallID = :C", {{"C", callId}})
            .toString();
    }
    // Writes past the save rule and uses each number as its own key, so numbers must be given in
    // the form the lookup expects. In a new database the first contact gets ID 1, the second ID 2.
    void addContact(const QString& name, const QString& first, const QString& arbeit,
                    const QString& mobil, const QString& privat) {
        dm().Database().exec(
            "INSERT INTO Kontakte (Name, Vorname, Arbeit, Mobil, Privat, ArbeitK, MobilK, "
            "PrivatK) VALUES (:N, :V, :A, :M, :P, :A, :M, :P)",
            {{"N", name}, {"V", first}, {"A", arbeit}, {"M", mobil}, {"P", privat}});
    }

private Q_SLOTS:
    // The prompter comes first, so that a message shown while the journal opens is recorded too.
    void init() {
        prompter = std::make_unique<ScriptedPrompter>();
        f = std::make_unique<DataModuleFixture>();
        QVERIFY(f->open());
    }
    // The reverse of init(): the module may still show a message while it closes and needs the
    // prompter until then.
    void cleanup() {
        f.reset();
        prompter.reset();
    }

    // A call while the journal is closed is kept, with its own times, and stored once the
    // journal is open again; an update of it counts as changing its row, so the links make no
    // second row for it.
    void callsWhileClosedAreStoredAtTheNextOpening() {
        // All events of call 1 arrive while nothing is open, and each must report the same success
        // as if the row were there.
        dm().shutdown();
        QVERIFY(!dm().isJournalWorking());
        QCOMPARE(dm().CreateRecordLog(1, 1, false, true, "", "123", "", "109"), 0);
        // To the second, as the row must carry the time of the call and not that of the later
        // opening; the query below cuts Zeitpunkt to the same 19 characters.
        const QString begun = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss");
        QCOMPARE(dm().UpdRecordLogCalledID(1, 1, false, true, "Praxis", "124"), 1);
        QCOMPARE(dm().UpdRecordLog(1, 1, false, true, "124", "109", T10), 1);
        QCOMPARE(dm().UpdRecordLogCallEnd(1, 1, false, true, "124", "109", T11), 1);
        // No call 2 was created, so there is nothing to update: the result is 0 and no row for it
        // may appear later.
        QCOMPARE(dm().UpdRecordLogCallerID(2, 2, true, false, "", "555"), 0);
        QCOMPARE(dm().UpdCallLogName(false, 1), 0);
        // Without a database the lookup gives a query without rows instead of an error.
        QVERIFY(!dm().SearchKontakteByNumber("123").next());
        QVERIFY(prompter->shown.isEmpty());
        // Lets the event loop run for a moment: kept calls must not make a journal that was shut
        // down open itself.
        QTest::qWait(100);
        QVERIFY(!dm().isConnected());

        QVERIFY(dm().isJournalOff());
        QSignalSpy told(&dm(), &TDMDbIsam::journalStateChanged);
        QVERIFY(f->open());
        QVERIFY(!told.isEmpty());
        QVERIFY(dm().isJournalWorking() && !dm().isJournalOff());
        // One row holding all the updates: the number changed from 123 to 124, the name, and 3723
        // seconds between T10 and T11.
        QCOMPARE(rows("SELECT CalledID || ' ' || Name || ' ' || DauerSek || ' ' || "
                      "substr(Zeitpunkt, 1, 19) FROM CallLog"),
                 QStringList{"124 Praxis 3723 " + begun});
        QVERIFY(prompter->shown.isEmpty());
    }

    // "+49 2234 567-89" becomes 56789: country code and area code 2234 are dropped together with
    // the blanks and the dash.
    void outgoingCallIsStoredNormalized() {
        QSignalSpy changed(&dm(), &TDMDbIsam::journalChanged);
        QCOMPARE(dm().CreateRecordLog(7, 70, false, true, "Praxis", "+49 2234 567-89", "", "109"),
                 0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(row(7, "CalledID || '|' || CallerID || '|' || Richtung || '|' || Name"),
                 QString("56789|109|geh|Praxis"));
        QSqlQueryModel* view = dm().QueSelCallLog();
        QVERIFY(view);
        // The view is filled later, from the event loop, so its row has to be waited for.
        QTRY_COMPARE(view->rowCount(), 1);
        QCOMPARE(view->record(0).value("Rufnummer").toString(), QString("56789"));
    }

    // In SQLite's WAL mode a connection that still has a read open cannot begin to write once
    // another connection has changed the file. The views must therefore leave no such read behind
    // when the journal writes.
    void writesGoOnWhileAnotherConnectionWrites() {
        for (int id = 1; id <= 300; ++id) // more rows than the view reads at once
            dm().CreateRecordLog(id, id, false, true, "", "100", "", "109");
        // The model stops at 256 of the 300 rows, so its query has not been read to the end.
        QTRY_COMPARE(dm().QueSelCallLog()->rowCount(), 256);
        QVERIFY(dm().TabKontakte()->select());
        DbConnection other("DbQVN");
        other.openFile(f->dataDir() + "/DbQVN.sqlite", false);
        // Changes the file from a second connection; a read still open on the first would be out
        // of date from here on.
        other.exec("INSERT INTO Kontakte (Name, Arbeit) VALUES ('Extern', '1')");
        QCOMPARE(dm().CreateRecordLog(301, 301, false, true, "", "100", "", "109"), 0);
        // 0 because no contact belongs to the number 100; a failure would also have shown a
        // message.
        QCOMPARE(dm().UpdCallLogName(true, 0), 0);
        QVERIFY(prompter->shown.isEmpty());
    }

    void directionAndNameOfANewRow_data() {
        QTest::addColumn<bool>("incoming");
        QTest::addColumn<bool>("outgoing");
        QTest::addColumn<QString>("expected");
        QTest::newRow("outgoing") << false << true << "geh|Gerufen";
        QTest::newRow("incoming") << true << false << "kom|Anrufer";
        // With both flags set the call is stored as incoming and takes the caller's name.
        QTest::newRow("both: incoming wins") << true << true << "kom|Anrufer";
        // Without a flag the direction is "geh", but neither of the two names is taken.
        QTest::newRow("neither") << false << false << "geh|";
    }
    void directionAndNameOfANewRow() {
        QFETCH(bool, incoming);
        QFETCH(bool, outgoing);
        QFETCH(QString, expected);
        // The called side's name and number come before the caller's; the first argument is the
        // CallID that row() looks for.
        dm().CreateRecordLog(1, 2, incoming, outgoing, "Gerufen", "200", "Anrufer", "300");
        QCOMPARE(row(1, "Richtung || '|' || ifnull(Name, '')"), expected);
    }

    // Goes through the flags one update at a time on the same row, so each check also shows what
    // the update before left alone.
    void numberUpdatesWriteNameOnlyInTheirCase() {
        dm().CreateRecordLog(1, 1, false, false, "", "", "", "");
        // The name of the called side counts only for an outgoing call: here the number and the
        // direction are written, the name stays NULL.
        QCOMPARE(dm().UpdRecordLogCalledID(1, 1, true, false, "Nicht", "0049 2234 4711"), 1);
        QCOMPARE(row(1, "CalledID || '|' || Richtung || '|' || ifnull(Name, '-')"),
                 QString("4711|kom|-"));
        QCOMPARE(dm().UpdRecordLogCalledID(1, 1, false, true, "Gerufen", "4712"), 1);
        QCOMPARE(row(1, "Richtung || '|' || Name"), QString("geh|Gerufen"));
        // With neither flag set the number is still written, the direction becomes 0 and the name
        // stays.
        QCOMPARE(dm().UpdRecordLogCallerID(1, 1, false, false, "Anrufer", "301"), 1);
        QCOMPARE(row(1, "CallerID || '|' || Richtung || '|' || Name"), QString("301|0|Gerufen"));
        // An empty name does not wipe out a known one.
        QCOMPARE(dm().UpdRecordLogCallerID(1, 1, true, false, "", "302"), 1);
        QCOMPARE(row(1, "Name"), QString("Gerufen"));
        QCOMPARE(dm().UpdRecordLogCallerID(1, 1, true, false, "Anrufer", "302"), 1);
        QCOMPARE(row(1, "Name"), QString("Anrufer"));
        // No row has these identifiers, so nothing is written and the result is 0.
        QCOMPARE(dm().UpdRecordLogCallerID(9, 9, true, false, "Niemand", "302"), 0);
    }

    void connectedNumber() {
        dm().CreateRecordLog(1, 1, true, false, "", "100", "Anrufer", "200");
        // The connected number 200 is the caller's own, so there is no new partner, and -3 tells
        // this apart from the 0 of a missing row.
        QCOMPARE(dm().UpdRecordLogConnectedID(1, 1, true, false, "X", "200", "100", "200", T10),
                 -3);
        // For an incoming call the connected number replaces the caller's, 200 by 300, and the
        // called number stays; for the outgoing call below it replaces the called one, 100 by 400.
        QCOMPARE(
            dm().UpdRecordLogConnectedID(1, 1, true, false, "Vermittelt", "300", "100", "200", T10),
            1);
        QCOMPARE(row(1, "CallerID || '|' || CalledID || '|' || Name || '|' || Connect"),
                 QString("300|100|Vermittelt|2026-12-13 10:00:00.000"));
        dm().CreateRecordLog(2, 2, false, true, "", "100", "", "200");
        QCOMPARE(dm().UpdRecordLogConnectedID(2, 2, false, true, "Ziel", "400", "100", "200", T10),
                 1);
        QCOMPARE(row(2, "CallerID || '|' || CalledID"), QString("200|400"));
    }

    void callEndComputesDurations() {
        dm().CreateRecordLog(1, 1, false, true, "", "100", "", "109");
        dm().CreateRecordLog(2, 2, false, true, "", "101", "", "109"); // never connected
        dm().CreateRecordLog(3, 3, false, true, "", "102", "", "109"); // older, no duration yet
        // Gives row 3 both times but no duration; 59.999 seconds must become 59, not a full
        // minute.
        dm().Database().exec("UPDATE CallLog SET Connect = '2026-12-12 08:00:00.000', "
                             "Disconnect = '2026-12-12 08:00:59.999' WHERE CallID = 3");
        QCOMPARE(dm().UpdRecordLog(1, 1, false, true, "100", "109", T10), 1);
        // Three writes: the end of call 1, its duration, and the missing duration of row 3, which
        // is made up for on this occasion.
        QCOMPARE(dm().UpdRecordLogCallEnd(1, 1, false, true, "100", "109", T11), 3);
        // Only the end is written: without a connect time there is no duration, and the row keeps
        // NULL in both duration columns.
        QCOMPARE(dm().UpdRecordLogCallEnd(2, 2, false, true, "101", "109", T11), 1);
        QCOMPARE(rows("SELECT CallID || '|' || ifnull(DauerSek, '-') || '|' || ifnull(Dauer, '-') "
                      "|| '|' || ifnull(Connect, '-') FROM CallLog ORDER BY CallID"),
                 (QStringList{"1|3723|01:02:03|2026-12-13 10:00:00.000", "2|-|-|-",
                              "3|59|00:00:59|2026-12-12 08:00:00.000"}));
    }

    // A later call with the identifiers of an ended one gets a row of its own.
    void reusedCallIdentifiersLeaveEndedRowsAlone() {
        dm().CreateRecordLog(1, 7, true, false, "", "201", "Anna", "4711");
        // the ended call began earlier: within one millisecond the key would be taken
        dm().Database().exec("UPDATE CallLog SET Zeitpunkt = '2026-12-13 09:00:00.000'");
        // This call was never connected, so the end is the only write and the result is 1.
        QCOMPARE(dm().UpdRecordLogCallEnd(1, 7, true, false, "201", "4711", T11), 1);
        // The row with these identifiers has ended and may not be changed any more; as no new one
        // exists yet, nothing is written.
        QCOMPARE(dm().UpdRecordLogCalledID(1, 7, false, true, "", "0221999"), 0);
        dm().CreateRecordLog(1, 7, false, true, "", "0221999", "", "201");
        QCOMPARE(dm().UpdRecordLogCallerID(1, 7, false, true, "", "201"), 1);
        QCOMPARE(dm().UpdRecordLog(1, 7, false, true, "0221999", "201", T10), 1);
        // The end and the duration of the new row; the ended row takes no part.
        QCOMPARE(dm().UpdRecordLogCallEnd(1, 7, false, true, "0221999", "201", T11), 2);
        // The new call has its own numbers and a connect time, the first one still has none and
        // keeps its caller 4711.
        QCOMPARE(rows("SELECT Richtung || '|' || CallerID || '|' || CalledID || '|' || "
                      "(Connect IS NULL) FROM CallLog ORDER BY Richtung"),
                 (QStringList{"geh|201|0221999|0", "kom|4711|201|1"}));
    }

    // Call information that arrives after its call ended reaches the ended row, also when a
    // later call took the identifiers; before the end is written it reaches the open row.
    void callInformationAfterTheEndReachesTheEndedRow() {
        // Two calls with the same identifiers: the first from 9:00 to T10, the second begun at
        // 10:30 and still open. The start times are set by hand so that the sorting by Zeitpunkt
        // is certain.
        dm().CreateRecordLog(1, 7, true, false, "", "201", "", "4711");
        dm().Database().exec("UPDATE CallLog SET Zeitpunkt = '2026-12-13 09:00:00.000'");
        QCOMPARE(dm().UpdRecordLogCallEnd(1, 7, true, false, "201", "4711", T10), 1);
        dm().CreateRecordLog(1, 7, true, false, "", "201", "", "0815");
        dm().Database().exec("UPDATE CallLog SET Zeitpunkt = '2026-12-13 10:30:00.000' "
                             "WHERE CallerID = '0815'");
        const QString shown = "SELECT CallerID || '|' || ifnull(Name, '') || '|' || "
                              "(Disconnect IS NULL) FROM CallLog ORDER BY Zeitpunkt";

        // The time given picks the row: the first call ended at T10, so the name goes there
        // although a newer row is open.
        QCOMPARE(dm().UpdRecordLogCallerIDAfterEnd(1, 7, true, false, "Anna", "4711", T10), 1);
        QCOMPARE(rows(shown), (QStringList{"4711|Anna|0", "0815||1"}));
        // No row has ended at T11, so the information belongs to the call whose end is still to be
        // written, the open row.
        QCOMPARE(dm().UpdRecordLogCallerIDAfterEnd(1, 7, true, false, "Bert", "0815", T11), 1);
        QCOMPARE(rows(shown), (QStringList{"4711|Anna|0", "0815|Bert|1"}));
    }

    // A run that ended during calls (quit or crash): the next run closes those rows at its
    // start, with the last time known and the mark, and its own calls with the same
    // identifiers get rows of their own. A STAP dial has no end to miss and stays as written.
    void rowsLeftOpenByAnEarlierRunAreClosedAndNeverTaken() {
        // Leaves three kinds of rows behind: a connected call, a ringing one and a dial that gets
        // no end. The shutdown then leaves them as an ended run would.
        dm().CreateRecordLog(1, 1, false, true, "", "0221 100", "", "109");
        dm().UpdRecordLog(1, 1, false, true, "0221 100", "109", T10);
        dm().CreateRecordLog(2, 2, true, false, "", "109", "Anna", "0221 200"); // ringing
        dm().CreateRecordLog(0, 0, false, true, "", "0221 500", "0", "109");    // STAP: no end ever
        dm().shutdown();

        // A second module on the same folders stands for the next run of the program; with both
        // timers at 0 it prepares itself without delay.
        TDMDbIsam next;
        next.DataDir = f->dataDir();
        next.ProgramDataDir = f->programDataDir();
        next.TimAutoLogIn->setInterval(0);
        next.TimReadAfterDatabaseOpen->setInterval(0);
        QSignalSpy prepared(&next, &TDMDbIsam::preparationFinished);
        next.startLogIn();
        QVERIFY(prepared.wait(10000));
        // The last part tells how a row was closed: 1 if Disconnect equals the connect time, or
        // the start if there was none; 0 for another end time; "-" if the row has no end.
        const auto journal = [&] {
            return firstColumn(next.Database(),
                               "SELECT CallID || '|' || CallerID || '|' || CalledID || '|' || "
                               "ifnull(Dauer, '-') || '|' || ifnull(Disconnect = "
                               "COALESCE(Connect, Zeitpunkt), '-') FROM CallLog ORDER BY rowid");
        };
        // The connected call ends at its connect time T10, the ringing one at its start; both
        // carry "unbekannt" as duration. The STAP dial keeps no end and no mark.
        QCOMPARE(journal(), (QStringList{"1|109|0221100|unbekannt|1", "2|0221200|109|unbekannt|1",
                                         "0|109|0221500|-|-"}));

        next.CreateRecordLog(1, 1, false, true, "", "0221 300", "", "109");
        QCOMPARE(next.UpdRecordLog(1, 1, false, true, "0221 300", "109", T10), 1);
        // Call 2 exists only as a row of the earlier run, which this run must not touch, so the
        // result is 0.
        QCOMPARE(next.UpdRecordLogCallerID(2, 2, true, false, "Bert", "0221 400"), 0);
        QCOMPARE(next.UpdRecordLogCallEnd(1, 1, false, true, "0221 300", "109", T11), 2);
        // The new call 1 is a fourth row with a real duration and an end that differs from its
        // connect time; the three old rows read as before.
        QCOMPARE(journal(), (QStringList{"1|109|0221100|unbekannt|1", "2|0221200|109|unbekannt|1",
                                         "0|109|0221500|-|-", "1|109|0221300|01:02:03|0"}));
    }

    // Opening the journal again (another folder chosen and back, "Datenbank öffnen") during a
    // call leaves the call's row to the call.
    void reopeningKeepsTheRunsOpenCall() {
        dm().CreateRecordLog(1, 1, false, true, "", "0221 100", "", "109");
        QCOMPARE(dm().UpdRecordLog(1, 1, false, true, "0221 100", "109", T10), 1);
        // Opens the same files again in the same module. What the start of a new run does to open
        // rows must not happen here, as this run's call is still going on.
        QVERIFY(f->open());
        // Two writes, end and duration: the call still found its row, with the connect time
        // entered before the reopening.
        QCOMPARE(dm().UpdRecordLogCallEnd(1, 1, false, true, "0221 100", "109", T11), 2);
        QCOMPARE(row(1, "Dauer"), QString("01:02:03"));
    }

    // Names from the line or the network reach the journal without NUL, control characters
    // or lone surrogates, whichever operation writes them.
    void namesAreCleanedWhereTheyEnter_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        // The length 11 is needed because the text would otherwise end at the NUL. The NUL
        // disappears without leaving a blank.
        QTest::newRow("NUL inside") << QString::fromUtf16(u"Anna\0Berger", 11) << "AnnaBerger";
        // The tab, the carriage return and the line feed each become a blank, and the end is not
        // trimmed, so two blanks remain there.
        QTest::newRow("control characters") << "Anna\tBerger\r\n"
                                            << "Anna Berger  ";
        // Half of a surrogate pair is no valid character; it is replaced, not dropped, and the "x"
        // beside it stays.
        QTest::newRow("lone high surrogate")
            << QString(QChar(0xD83D)) + "x" << QString(QChar::ReplacementCharacter) + "x";
        QTest::newRow("lone low surrogate at the end")
            << "x" + QString(QChar(0xDE00)) << "x" + QString(QChar::ReplacementCharacter);
        QTest::newRow("bidi override and isolates dropped")
            << QString::fromUtf8("\u202eAnna\u2066 Berger\u2069\u200f") << "Anna Berger";
        // Only the invisible characters go; the ordinary blank between the names stays.
        QTest::newRow("zero-width and byte-order characters dropped")
            << QString::fromUtf8("An\u200bna\u200d \ufeffBerger\u2060") << "Anna Berger";
        QTest::newRow("line separator becomes a blank")
            << QString::fromUtf8("Anna\u2028Berger") << "Anna Berger";
        // This character takes two UTF-16 units in a QString. Together they are valid and must not
        // be taken for lone halves.
        QTest::newRow("pair kept, umlaut kept") << QString::fromUtf8("Jürgen \xF0\x9F\x98\x80")
                                                << QString::fromUtf8("Jürgen \xF0\x9F\x98\x80");
    }
    // Sends the same name down three ways into the journal, at the creation, with the caller's
    // number and with the connected number, each on a call of its own.
    void namesAreCleanedWhereTheyEnter() {
        QFETCH(QString, name);
        QFETCH(QString, stored);
        dm().CreateRecordLog(1, 1, true, false, "", "109", name, "0221 100");
        QCOMPARE(row(1, "Name"), stored);
        dm().CreateRecordLog(2, 2, true, false, "", "109", "", "0221 100");
        QCOMPARE(dm().UpdRecordLogCallerID(2, 2, true, false, name, "0221 100"), 1);
        QCOMPARE(row(2, "Name"), stored);
        dm().CreateRecordLog(3, 3, true, false, "", "109", "", "0221 100");
        QCOMPARE(
            dm().UpdRecordLogConnectedID(3, 3, true, false, name, "300", "109", "0221 100", T10),
            1);
        QCOMPARE(row(3, "Name"), stored);
    }

    // A call is matched by the partner's number, the caller's if incoming and the called one if
    // outgoing, and the name tells in brackets which number of the contact it was.
    void callLogNamePrefersWorkThenMobile() {
        addContact("Berger", "Anna", "111", "222", "333");
        addContact("Zimmermann-Schnarrenberger", "Maximiliane", "444", "", "");
        dm().CreateRecordLog(1, 1, true, false, "", "109", "", "222");
        dm().CreateRecordLog(2, 2, false, true, "", "111", "", "109");
        dm().CreateRecordLog(3, 3, true, false, "", "109", "Alt", "999");
        dm().CreateRecordLog(4, 4, true, false, "", "109", "", "444");
        // Only call 1 is named; call 2 would match as well but must wait for the run over the
        // whole journal.
        QCOMPARE(dm().UpdCallLogName(false, 1), 1);
        QCOMPARE(row(1, "Name || '|' || KID"), QString("Berger, Anna [Mobil]|1"));
        QCOMPARE(row(2, "ifnull(Name, '-')"), QString("-"));
        // Rows 2 and 4 are written. Row 1 has its name already, and row 3 matches no contact and
        // so keeps its old name.
        QCOMPARE(dm().UpdCallLogName(true, 0), 2);
        QCOMPARE(row(2, "Name"), QString("Berger, Anna [Arbeit]"));
        QCOMPARE(row(3, "Name || '|' || ifnull(KID, '-')"), QString("Alt|-"));
        // The name is cut at 32 characters: 26 for the surname, 2 for the comma and the blank, 4
        // for "Maxi". The bracket falls away with the rest.
        QCOMPARE(row(4, "Name || '|' || KID"), QString("Zimmermann-Schnarrenberger, Maxi|2"));
    }

    // Naming a call writes its own row only: older rows that reused its identifiers (an
    // earlier run's, an earlier call of this run) keep what they have, and a row that has its
    // name already is not written again.
    void callLogNameWritesOnlyTheCallsOwnRow() {
        addContact("Berger", "Anna", "111", "", "");
        // A row of another session with the same identifiers and no end; only its session tells it
        // from a running call of this run.
        Database().exec("INSERT INTO CallLog (Zeitpunkt, CallID, Handle, CallerID, CalledID, "
                        "Richtung, Sitzung) VALUES (:T, 7, 7, '111', '109', 'kom', 'frueher')",
                        {{"T", T10}});
        dm().CreateRecordLog(7, 7, true, false, "", "109", "", "111");
        dm().UpdRecordLogCallEnd(7, 7, true, false, "109", "111", T11);
        dm().CreateRecordLog(7, 7, true, false, "", "109", "", "111");
        // Three rows now share the identifiers and the number 111, but only the newest is the
        // running call.
        QCOMPARE(dm().UpdCallLogName(false, 7), 1);
        QCOMPARE(rows("SELECT ifnull(Name, '-') FROM CallLog ORDER BY rowid"),
                 QStringList({"-", "-", "Berger, Anna [Arbeit]"}));
        QCOMPARE(dm().UpdCallLogName(false, 7), 0);
        // The run over the whole journal may name the two older rows; the third has its name, and
        // a second run finds nothing left to write.
        QCOMPARE(dm().UpdCallLogName(true, 0), 2);
        QCOMPARE(dm().UpdCallLogName(true, 0), 0);
    }

    // Renaming the whole journal replaces its partner pairs; their search indexes are merged
    // afterwards, so no search steps over the removed pairs, and they name the new pairs.
    void nameRefreshMergesThePairIndexes() {
        // Gives the first two callers a contact and the third none, so the refresh replaces two of
        // the three pairs.
        addContact("Berger", "Anna", "0221111", "", "");
        addContact("Vogt", "Jan", "0221222", "", "");
        // each call is written on its own, so each adds a segment to the indexes
        dm().CreateRecordLog(1, 1, true, false, "", "109", "", "0221111");
        dm().CreateRecordLog(2, 2, true, false, "", "109", "", "0221222");
        dm().CreateRecordLog(3, 3, true, false, "", "109", "", "0300");
        const QStringList indexes{"CallLogPartnerSuche", "CallLogPartnerSucheKurz"};
        // Without more than one segment beforehand, the check for a single one after the refresh
        // would prove nothing.
        for (const QString& index : indexes)
            QVERIFY2(searchIndexSegments(Database(), index) > 1, qPrintable(index));
        QCOMPARE(dm().UpdCallLogName(true, 0), 2);
        for (const QString& index : indexes) {
            QCOMPARE(searchIndexSegments(Database(), index), 1);
            // A command of SQLite's FTS5, written as an insert into the index: it fails if the
            // index and its content do not agree.
            Database().exec(
                QStringLiteral("INSERT INTO %1 (%1) VALUES ('integrity-check')").arg(index));
        }
        // The search by number must find the pairs under their new names, and exactly once each: a
        // pair left over from before the refresh would be a third row.
        QCOMPARE(rows("SELECT Name FROM CallLogPartner WHERE rowid IN (SELECT rowid FROM "
                      "CallLogPartnerSuche WHERE CallLogPartnerSuche MATCH '\"0221\"') "
                      "ORDER BY Name"),
                 (QStringList{"Berger, Anna [Arbeit]", "Vogt, Jan [Arbeit]"}));
    }

    // A failing write is told in one message naming the file and the cause; the same cause is
    // not told again for every call event, and the journal goes on once the cause is gone.
    void writeErrorsAreToldOnceAndTheJournalGoesOn() {
        // The trigger makes every insert into the journal fail while this table has a row, so the
        // tests below switch the trouble on and off without touching the journal.
        Database().exec("CREATE TABLE Stoerung (x)");
        Database().exec("CREATE TRIGGER Sperre BEFORE INSERT ON CallLog WHEN EXISTS (SELECT 1 "
                        "FROM Stoerung) BEGIN SELECT RAISE(ABORT, 'Stoerung aktiv'); END");
        Database().exec("INSERT INTO Stoerung VALUES (1)");
        // A failing write gives -1. Two calls fail for the same cause, yet one message is shown.
        QCOMPARE(dm().CreateRecordLog(1, 1, false, true, "", "100", "", "109"), -1);
        QCOMPARE(dm().CreateRecordLog(2, 2, false, true, "", "101", "", "109"), -1);
        QCOMPARE(prompter->shown.size(), 1);
        QCOMPARE(prompter->shown[0].caption, QString("Fehler"));
        const QString& text = prompter->shown[0].text;
        QVERIFY2(text.startsWith("Das Anrufjournal konnte nicht geschrieben werden."),
                 qPrintable(text));
        QVERIFY(text.contains(Database().filePath()));
        QVERIFY(text.contains("Stoerung aktiv"));

        Database().exec("DELETE FROM Stoerung");
        QCOMPARE(dm().CreateRecordLog(3, 3, false, true, "", "102", "", "109"), 0);
        // Only the third call is there: calls refused for such a cause are not stored later,
        // unlike those that meet a lock.
        QCOMPARE(rows("SELECT CalledID FROM CallLog"), QStringList{"102"});
        Database().exec("INSERT INTO Stoerung VALUES (1)");
        // The successful write in between ended the first trouble, so the same cause is told
        // again, as the second message.
        QCOMPARE(dm().CreateRecordLog(4, 4, false, true, "", "103", "", "109"), -1);
        QCOMPARE(prompter->shown.size(), 2);
        QVERIFY(prompter->exceptions().isEmpty());
    }

    // A journal another program (the stock sqlite3) holds locked: the user learns that, the
    // calls made meanwhile are kept, and they are in the journal, in order, once the lock is
    // gone, without another call to push them.
    void lockedJournalKeepsTheCallsUntilTheLockIsGone() {
        // The foreign program holds an insert of its own that is not committed yet; its row 99
        // later shows where the kept calls come in.
        ForeignLock other;
        QVERIFY(other.take(Database().filePath(),
                           "INSERT INTO CallLog (Zeitpunkt, CallID, Handle, CalledID) VALUES "
                           "('2026-12-13 09:00:00.000', 99, 99, '999');"));
        // All events of the calls report success as with a closed journal, although nothing can be
        // written yet.
        QCOMPARE(dm().CreateRecordLog(1, 1, false, true, "", "100", "", "109"), 0);
        QCOMPARE(dm().UpdRecordLog(1, 1, false, true, "100", "109", T10), 1);
        QCOMPARE(dm().UpdRecordLogCallEnd(1, 1, false, true, "100", "109", T11), 1);
        QCOMPARE(dm().CreateRecordLog(2, 2, true, false, "", "109", "", "200"), 0);
        QCOMPARE(prompter->shown.size(), 1);
        QVERIFY2(prompter->shown[0].text.contains("von einem anderen Programm gesperrt"),
                 qPrintable(prompter->shown[0].text));
        QVERIFY(!dm().isJournalWorking());
        QTest::qWait(100);
        // Reading still works during the lock, and it shows neither the kept calls nor the foreign
        // row, which is not committed.
        QCOMPARE(rows("SELECT count(*) FROM CallLog"), QStringList{"0"});

        QVERIFY(other.release());
        // No call event follows the release, so the module has to try again by itself while the
        // event loop runs.
        QTRY_VERIFY(dm().isJournalWorking());
        // The foreign row was committed first, then the kept calls in the order they were made.
        // Call 1 has its whole duration, call 2 no end yet.
        QCOMPARE(rows("SELECT CallID || ':' || ifnull(DauerSek, '-') FROM CallLog ORDER BY rowid"),
                 (QStringList{"99:-", "1:3723", "2:-"}));
        QCOMPARE(prompter->shown.size(), 1);
    }

    // The codes are SQLite's primary result codes, the system errors are errno values, 0 meaning
    // that the system gave no reason.
    void causesOfEngineCodes_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("systemError");
        QTest::addColumn<int>("cause");
        using C = JournalErrorNotice::Cause;
        QTest::newRow("busy") << 5 << 0 << int(C::Locked);
        QTest::newRow("locked") << 6 << 0 << int(C::Locked);
        QTest::newRow("read-only") << 8 << 0 << int(C::ReadOnly);
        QTest::newRow("disk I/O") << 10 << 0 << int(C::Unreachable);
        QTest::newRow("corrupt") << 11 << 0 << int(C::Corrupt);
        QTest::newRow("full") << 13 << 0 << int(C::Full);
        QTest::newRow("no database") << 26 << 0 << int(C::Corrupt);
        QTest::newRow("constraint") << 19 << 0 << int(C::Other);
        // Code 0 is no error of SQLite, so nothing more exact than Other can be said.
        QTest::newRow("server, no code") << 0 << 0 << int(C::Other);
        // the system's reason decides when a file could not be opened or written
        QTest::newRow("cannot open, read-only file system") << 14 << EROFS << int(C::ReadOnly);
        QTest::newRow("cannot open, no rights") << 14 << EACCES << int(C::ReadOnly);
        QTest::newRow("cannot open, missing") << 14 << ENOENT << int(C::Unreachable);
        // The same engine code 10 as "disk I/O" above: the system's ENOSPC turns it from
        // Unreachable into Full.
        QTest::newRow("write error, disk full") << 10 << ENOSPC << int(C::Full);
        QTest::newRow("write error, device gone") << 10 << EIO << int(C::Unreachable);
    }
    void causesOfEngineCodes() {
        QFETCH(int, code);
        QFETCH(int, systemError);
        QFETCH(int, cause);
        // Compared as int, so that a failed check prints both values.
        QCOMPARE(int(JournalErrorNotice::causeOf(code, systemError)), cause);
    }

    // The same rule as for contacts saved one by one, here through the table model: a row without
    // a name or a number is dropped silently, so submitAll() still reports success.
    void contactSaveRule() {
        LiveTable* t = dm().TabKontakte();
        QVERIFY(t);
        QVERIFY(t->select());
        const auto addRow = [&](const QString& name, const QString& mobil) {
            QSqlRecord r = t->record();
            r.setValue("Name", name);
            r.setValue("Mobil", mobil);
            QVERIFY(t->insertRecord(-1, r));
            QVERIFY(t->submitAll());
        };
        addRow("Ohne Nummer", "");
        addRow("", "0171 1234");
        addRow("Berger", "+49 171 1234");
        QCOMPARE(rows("SELECT Name || '|' || Mobil || '|' || MobilK FROM Kontakte"),
                 QStringList{"Berger|+49 171 1234|01711234"});
        // a changed number gets its key again
        QCOMPARE(t->rowCount(), 1);
        // The key of the changed number is computed on saving; 02234 is dropped as the own area
        // code, leaving 5678, and the mobile key stays.
        QVERIFY(t->setData(t->index(0, t->fieldIndex("Arbeit")), "02234 5678"));
        QVERIFY(t->submitAll());
        QCOMPARE(rows("SELECT ArbeitK || '|' || MobilK FROM Kontakte"),
                 QStringList{"5678|01711234"});
    }

    // "456" must be the end of a key: 0221123456, 0171999456 and 456 itself match, 4567 only
    // contains it and does not.
    void incomingLookupFindsNumbersEndingInTheKey() {
        addContact("Arbeit", "A", "0221123456", "", "");
        addContact("Mobil", "M", "", "0171999456", "");
        addContact("Anders", "X", "456", "", "");
        addContact("Nein", "N", "4567", "", "");
        const auto names = [&](const QString& number) {
            QSqlQuery q = dm().SearchKontakteByNumber(number);
            QStringList out;
            while (q.next())
                out << q.value("Name").toString();
            // Sorted because the lookup promises no order between the number fields that matched.
            out.sort();
            return out;
        };
        QCOMPARE(names("456"), (QStringList{"Anders", "Arbeit", "Mobil"}));
        QCOMPARE(names("999456"), QStringList{"Mobil"});
        // Every key ends in an empty text, so a call without a number would match all contacts if
        // it were not ruled out.
        QCOMPARE(names(""), QStringList{});

        // a short extension gets the base number in front when a digit count is set
        FixedRules rules;
        // "56" has fewer than the 5 digits set, so it is looked up as 777756. Without the base
        // number the keys ending in 456 would match as well.
        rules.rules.baseNumber = "7777";
        rules.rules.digitCount = "5";
        setDialingSettings(&rules);
        addContact("Kollege", "K", "777756", "", "");
        QCOMPARE(names("56"), QStringList{"Kollege"});
        // The settings are passed by address and the rules are local, so they have to be taken out
        // before the test returns.
        setDialingSettings(nullptr);
    }

    // Profiles and contacts are in two databases, so no foreign key can tie them together; the
    // contacts go only if DeletedOutlookProfile names their profile when the row is deleted.
    void deletingAnOutlookProfileDeletesItsContacts() {
        LiveTable* outlook = dm().TabOutlook();
        dm().DatabasePD().exec(
            "INSERT INTO QVNOutlook (ConnectionName) VALUES ('Büro'), ('Privat')");
        addContact("A", "a", "1", "", "");
        addContact("B", "b", "2", "", "");
        // Ties contact A to "Büro" and B to "Privat" through their IDs 1 and 2 in the new
        // database.
        dm().Database().exec(
            "UPDATE Kontakte SET Datenursprung = CASE ID WHEN 1 THEN 'Büro' ELSE 'Privat' END");
        QVERIFY(outlook->select());
        dm().DeletedOutlookProfile.clear(); // the user declined: contacts stay
        // Row 1 is "Privat". With the name empty, its contact B stays although its profile is
        // gone.
        QVERIFY(outlook->removeRow(1));
        QVERIFY(outlook->submitAll());
        QCOMPARE(rows("SELECT count(*) FROM Kontakte"), QStringList{"2"});
        // Has to be set before submitAll(), which does the deletion. Only A came from "Büro"; B is
        // still there from the step before.
        dm().DeletedOutlookProfile = "Büro";
        QVERIFY(outlook->removeRow(0));
        QVERIFY(outlook->submitAll());
        QCOMPARE(rows("SELECT Name FROM Kontakte"), QStringList{"B"});
    }
};

// The tests wait for timers and signals, which need the application and its event loop made here.
QTEST_MAIN(TstJournal)
#include "tst_journal.moc"

// The journal's search indexes (trigrams, and single characters and pairs for shorter texts):
// made for journals of older versions, kept current by triggers (also when another SQLite tool
// writes), made again after CallLog was rebuilt, and the typed text's form for them.
#include "DatabaseFiles.h"
#include "data/ContactSearchIndex.h"
#include "data/DbConnection.h"
#include "data/JournalPartners.h"
#include "data/JournalSearchIndex.h"
#include "data/Schema.h"
#include "data/SchemaUpgrade.h"
#include "data/TableStructure.h"

#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace qvn;
using qvn::test::DatabaseFiles;

class TstJournalSearch : public QObject, DatabaseFiles {
    Q_OBJECT

    // The preparation, then the build of the indexes it made, as the program's worker runs it.
    void prepare() {
        schema::prepareTables(*data, *programData);
        finishBuild();
    }
    void finishBuild() {
        while (journalsearch::buildStep(*data, 2).running) {
        }
    }
    void addCall(const QString& zeitpunkt, const QString& callerId, const QString& name) {
        data->exec("INSERT INTO CallLog (Zeitpunkt, CallID, Handle, CallerID, CalledID, Name, "
                   "Richtung) VALUES (:Z, 1, 1, :Rufer, '10', :Name, 'kom')",
                   {{"Z", zeitpunkt}, {"Rufer", callerId}, {"Name", name}});
    }
    // `field` of the rows of `table` the index of `match` names, sorted.
    QStringList named(const journalsearch::Match& match, const QString& table,
                      const QString& field) {
        QSqlQuery q = data->select(QStringLiteral("SELECT %3 FROM %2 WHERE rowid IN "
                                                  "(SELECT rowid FROM %1 WHERE %1 MATCH :Suche) "
                                                  "ORDER BY %3")
                                       .arg(match.table, table, field),
                                   {{"Suche", match.expression}});
        QStringList values;
        while (q.next())
            values << q.value(0).toString();
        return values;
    }
    // The CallerIDs of the rows the index for a typed text names.
    QStringList found(const QString& typed) {
        return named(journalsearch::match(typed), "CallLog", "CallerID");
    }
    // The indexes pass FTS5's own check against what the triggers wrote.
    void verifyIntact() {
        for (const QString& table :
             {journalsearch::trigramTable(), journalsearch::shortTable(),
              QStringLiteral("CallLogPartnerSuche"), QStringLiteral("CallLogPartnerSucheKurz")})
            data->exec(QStringLiteral("INSERT INTO %1 (%1) VALUES ('integrity-check')").arg(table));
    }
    // The journal's partner pairs as "number|name|rows", sorted.
    QStringList partners() {
        QSqlQuery q = data->select(
            QStringLiteral(
                "SELECT coalesce(Nummer, '') || '|' || coalesce(Name, '') || '|' || Anzahl FROM %1 "
                "ORDER BY 1")
                .arg(journalpartners::table()));
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

private Q_SLOTS:
    void init() { openDatabases(); }
    void cleanup() { closeDatabases(); }

    void olderJournalGetsTheIndexesOnce() {
        // a journal of a version without the indexes
        structure::createTable(*data, schema::callLog());
        addCall("2026-01-01 10:00:00.000", "0221555", "Müller, Hans");
        addCall("2026-01-02 10:00:00.000", "0300", "Berg");
        QVERIFY(!structure::tableExists(*data, journalsearch::trigramTable()));
        prepare();
        QCOMPARE(found("MÜLLER"), QStringList{"0221555"});
        QCOMPARE(found("030"), QStringList{"0300"});
        QCOMPARE(found("mÜ"), QStringList{"0221555"});
        QCOMPARE(found("3"), QStringList{"0300"});
        // a second start neither fills them again nor loses them
        prepare();
        QCOMPARE(data->scalar("SELECT count(*) FROM CallLogSuche").toInt(), 2);
        QCOMPARE(found("erg"), QStringList{"0300"});
        QCOMPARE(found("g"), QStringList{"0300"});
        verifyIntact();
    }

    // Rows written while the build has not reached them are indexed once, with the text they
    // have at the end; rows it has indexed follow the triggers. A build cut short by a quit
    // goes on where it stopped, and searches read without the indexes until they are complete.
    void writesDuringTheBuildAreIndexedOnce() {
        structure::createTable(*data, schema::callLog());
        for (const QString& caller : {"0101", "0202", "0303", "0404", "0505", "0606"})
            addCall("2026-01-01 10:00:00." + caller.left(3), caller, "Alt");
        schema::prepareTables(*data, *programData);
        QCOMPARE(journalsearch::buildState(*data).percent(), 0);
        QVERIFY(!journalsearch::ready(*data, journalsearch::trigramTable()));
        QVERIFY(!journalsearch::namesFewerThan(*data, journalsearch::match("0101"), 100));
        QVERIFY(journalsearch::buildStep(*data, 2).running); // rows 1 and 2 of the first index
        data->exec("UPDATE CallLog SET Name = 'Neu' WHERE CallerID IN ('0101', '0303')");
        data->exec("DELETE FROM CallLog WHERE CallerID IN ('0202', '0404', '0606')");
        addCall("2026-01-02 10:00:00.000", "0707", "Dazu"); // takes the rowid of 0606
        // a quit: the next start goes on with the build
        data.reset();
        data = std::make_unique<DbConnection>("DbQVN");
        data->openFile(dir->filePath("DbQVN.sqlite"));
        schema::prepareTables(*data, *programData);
        QVERIFY(journalsearch::buildState(*data).done >= 2);
        finishBuild();
        QVERIFY(journalsearch::ready(*data, journalsearch::shortTable()));
        QCOMPARE(found("neu"), (QStringList{"0101", "0303"}));
        QCOMPARE(found("alt"), QStringList{"0505"});
        QCOMPARE(found("dazu"), QStringList{"0707"});
        QCOMPARE(found("0"), (QStringList{"0101", "0303", "0505", "0707"}));
        QCOMPARE(found("40"), QStringList{});
        QCOMPARE(data->scalar("SELECT count(*) FROM CallLogSuche").toInt(), 4);
        verifyIntact();
        QVERIFY(!journalsearch::buildState(*data).running);
    }

    void triggersKeepThemCurrent() {
        prepare();
        addCall("2026-01-01 10:00:00.000", "0221555", "Straße");
        addCall("2026-01-02 10:00:00.000", "0300", "Yıldız");
        addCall("2026-01-03 10:00:00.000", "0400", "Berg, Ute [Mobil]");
        QCOMPARE(found("STRASSE"), QStringList{"0221555"});
        QCOMPARE(found("straße"), QStringList{"0221555"});
        QCOMPARE(found("ß"), QStringList{"0221555"});
        QCOMPARE(found("yildiz"), QStringList{"0300"});
        QCOMPARE(found("yI"), QStringList{"0300"});
        // punctuation and blanks are characters to find like letters
        QCOMPARE(found(", "), QStringList{"0400"});
        QCOMPARE(found("["), QStringList{"0400"});
        // a pair never spans two fields
        QCOMPARE(found("0S"), QStringList{});
        data->exec("UPDATE CallLog SET Name = 'Schmidt' WHERE CallerID = '0300'");
        QCOMPARE(found("yildiz"), QStringList{});
        QCOMPARE(found("yı"), QStringList{});
        QCOMPARE(found("schmidt"), QStringList{"0300"});
        QCOMPARE(found("dt"), QStringList{"0300"});
        // a change outside numbers and name leaves the row found
        data->exec("UPDATE CallLog SET Dauer = '00:01:00' WHERE CallerID = '0300'");
        QCOMPARE(found("schmidt"), QStringList{"0300"});
        QCOMPARE(found("c"), QStringList{"0300"});
        data->exec("DELETE FROM CallLog WHERE CallerID = '0221555'");
        QCOMPARE(found("strasse"), QStringList{});
        QCOMPARE(found("ss"), QStringList{});
        QCOMPARE(data->scalar("SELECT count(*) FROM CallLogSuche").toInt(), 2);
        verifyIntact();
    }

    void rowsWrittenWithTheSqliteToolAreFound() {
        const QString tool = QStandardPaths::findExecutable("sqlite3");
        if (tool.isEmpty())
            QSKIP("the sqlite3 tool is not installed");
        prepare();
        QProcess p;
        p.start(tool, {dir->filePath("DbQVN.sqlite"),
                       "INSERT INTO CallLog (Zeitpunkt, CallID, Handle, CallerID, CalledID, Name) "
                       "VALUES ('2026-01-01 10:00:00.000', 7, 7, '0171', '10', 'Weiß'); "
                       "UPDATE CallLog SET CallerID = '0172' WHERE CallID = 7;"});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(found("weiss"), QStringList{"0172"});
        QCOMPARE(found("0171"), QStringList{});
        QCOMPARE(found("72"), QStringList{"0172"});
        QCOMPARE(found("71"), QStringList{});
        verifyIntact();
    }

    // One pair per name and partner number (the called number of an outgoing call), counted;
    // the triggers follow inserts, name changes and deletes, and an older journal gets the
    // pairs of its rows.
    void partnersFollowTheJournal() {
        structure::createTable(*data, schema::callLog());
        addCall("2026-01-01 10:00:00.000", "0221555", "Müller");
        addCall("2026-01-02 10:00:00.000", "0221555", "Müller");
        addCall("2026-01-03 10:00:00.000", "0300", "");
        prepare();
        QCOMPARE(partners(), (QStringList{"0221555|Müller|2", "0300||1"}));
        // no name and an empty name are one pair
        data->exec("INSERT INTO CallLog (Zeitpunkt, CallID, Handle, CallerID, CalledID, Name, "
                   "Richtung) VALUES ('2026-01-04 10:00:00.000', 2, 2, '0300', '10', NULL, "
                   "'kom'), ('2026-01-05 10:00:00.000', 3, 3, '10', '089', 'Berg', 'geh')");
        QCOMPARE(partners(), (QStringList{"0221555|Müller|2", "0300||2", "089|Berg|1"}));
        data->exec("UPDATE CallLog SET Name = 'Weiß' WHERE Zeitpunkt LIKE '2026-01-03%'");
        data->exec("UPDATE CallLog SET Dauer = '00:01:00'");
        QCOMPARE(partners(),
                 (QStringList{"0221555|Müller|2", "0300|Weiß|1", "0300||1", "089|Berg|1"}));
        data->exec("DELETE FROM CallLog WHERE Name = 'Müller' OR Name IS NULL");
        QCOMPARE(partners(), (QStringList{"0300|Weiß|1", "089|Berg|1"}));
        verifyIntact();
        // a second start keeps them as they are
        prepare();
        QCOMPARE(partners(), (QStringList{"0300|Weiß|1", "089|Berg|1"}));
    }

    void rebuiltJournalGetsItAgain() {
        prepare();
        addCall("2026-01-01 10:00:00.000", "0221555", "Berg");
        // a rebuild of the table (here: a field made longer) drops its triggers
        FieldDef name = *schema::callLog().field("Name");
        name.size = 64;
        structure::changeField(*data, "CallLog", "Name", name);
        prepare();
        addCall("2026-01-02 10:00:00.000", "0300", "Bergmann");
        QCOMPARE(found("berg"), (QStringList{"0221555", "0300"}));
        QCOMPARE(found("b"), (QStringList{"0221555", "0300"}));
        QCOMPARE(partners(), (QStringList{"0221555|Berg|1", "0300|Bergmann|1"}));
    }

    // A start keeps the indexes this version made; one whose triggers another version wrote
    // is made again from the rows.
    void indexesOfAnotherVersionAreMadeAgain() {
        prepare();
        const QStringList tables{journalsearch::trigramTable(), "CallLogPartnerSuche",
                                 contactsearch::indexTable()};
        // a row only the index holds shows whether it was made again
        for (const QString& table : tables)
            data->exec(
                QStringLiteral("INSERT INTO %1 (rowid, Text) VALUES (4711, 'x')").arg(table));
        const auto kept = [&](const QString& table) {
            return data->scalar(
                           QStringLiteral("SELECT count(*) FROM %1 WHERE rowid = 4711").arg(table))
                       .toInt() == 1;
        };
        prepare();
        for (const QString& table : tables)
            QVERIFY2(kept(table), qPrintable(table));
        data->exec("DROP TRIGGER KontakteSuche_Neu");
        data->exec("CREATE TRIGGER KontakteSuche_Neu AFTER INSERT ON Kontakte BEGIN SELECT 1; END");
        prepare();
        QVERIFY(!kept(contactsearch::indexTable()));
        QVERIFY(kept(journalsearch::trigramTable()));
        data->exec("INSERT INTO Kontakte (Name, Arbeit) VALUES ('Meier', '0221')");
        QCOMPARE(data->scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %1 MATCH '\"0221\"'")
                                  .arg(contactsearch::indexTable()))
                     .toInt(),
                 1);
    }

    // The contacts' indexes also name the contacts with a name or number that begins with
    // a text, in any letter case.
    void contactsWithAFieldThatBeginsWith_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("name") << "mei" << QStringList{"Meier"};
        QTest::newRow("name in another case") << "MEIER" << QStringList{"Meier"};
        QTest::newRow("one letter") << "m" << QStringList{"Meier"};
        QTest::newRow("first name") << "Ha" << QStringList{"Meier"};
        QTest::newRow("number") << "022" << QStringList{"Obermeier"};
        QTest::newRow("every number field") << "0" << (QStringList{"Meier", "Obermeier"});
        QTest::newRow("sharp s") << "STRA" << QStringList{"Straßer"};
        QTest::newRow("sharp s typed") << "straß" << QStringList{"Straßer"};
        QTest::newRow("inside only") << "eier" << QStringList{};
        QTest::newRow("one letter inside only") << "r" << QStringList{};
    }
    void contactsWithAFieldThatBeginsWith() {
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        prepare();
        data->exec("INSERT INTO Kontakte (Name, Vorname, Mobil) VALUES ('Meier', 'Hans', '0171')");
        data->exec("INSERT INTO Kontakte (Name, Arbeit) VALUES ('Obermeier', '0221')");
        data->exec("INSERT INTO Kontakte (Name) VALUES ('Straßer')");
        QCOMPARE(named(contactsearch::beginning(typed), "Kontakte", "Name"), names);
    }

    // A read is narrowed to the rows the index names only while it names fewer than half the
    // journal's rows. Beyond a few thousand named rows that is judged from probes, so the case
    // where they lie together in one part of the journal counts as well.
    void narrowsOnlyWhileFewerThanHalfAreNamed_data() {
        QTest::addColumn<QString>("holds"); // which of the rows n = 1 to 8000 hold 0221
        QTest::addColumn<bool>("narrows");
        QTest::newRow("none") << "0" << true;
        QTest::newRow("a few") << "n % 100 = 0" << true;
        QTest::newRow("a third, spread") << "n % 3 = 0" << true;
        QTest::newRow("a third, together at the start") << "n <= 2700" << true;
        QTest::newRow("a third, together at the end") << "n > 5300" << true;
        QTest::newRow("two thirds, spread") << "n % 3 <> 0" << false;
        QTest::newRow("two thirds, together at the start") << "n <= 5300" << false;
        QTest::newRow("all") << "1" << false;
    }
    void narrowsOnlyWhileFewerThanHalfAreNamed() {
        QFETCH(QString, holds);
        QFETCH(bool, narrows);
        prepare();
        data->exec(QStringLiteral("WITH RECURSIVE Nr(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM "
                                  "Nr WHERE n < 8000) INSERT INTO CallLog (Zeitpunkt, CallID, "
                                  "Handle, CallerID, CalledID, Richtung) SELECT "
                                  "'2026-01-01 10:00:00.' || n, 1, 1, CASE WHEN %1 THEN '0221' "
                                  "ELSE '0331' END || n, '10', 'kom' FROM Nr")
                       .arg(holds));
        QVariantMap params;
        const std::optional<QString> narrowed =
            journalsearch::narrowedBy(*data, journalsearch::match("0221"), "1", params);
        QCOMPARE(narrowed.has_value(), narrows);
    }

    void typedTextForTheIndex_data() {
        using journalsearch::shortTable;
        using journalsearch::trigramTable;
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("expression");
        QTest::newRow("one trigram") << "abc" << trigramTable() << "\"abc\"";
        QTest::newRow("two characters") << "ab" << shortTable() << "\"ab\"";
        QTest::newRow("one character") << "5" << shortTable() << "\"5\"";
        QTest::newRow("umlauts count as one character") << "äö" << shortTable() << "\"äö\"";
        QTest::newRow("LIKE wildcards are characters to find")
            << "a%c" << trigramTable() << "\"a%c\"";
        QTest::newRow("quote doubled") << "a\"b" << trigramTable() << "\"a\"\"b\"";
        QTest::newRow("one quote") << "\"" << shortTable() << "\"\"\"\"";
        QTest::newRow("sharp s and dotless i as upper case reads them")
            << "Straßeı" << trigramTable() << "\"Strassei\"";
        QTest::newRow("sharp s is a pair") << "ß" << shortTable() << "\"ss\"";
        QTest::newRow("a sharp s makes three") << "aß" << trigramTable() << "\"ass\"";
        QTest::newRow("control character not in the pairs") << "a\t" << QString() << QString();
        QTest::newRow("nothing typed") << "" << QString() << QString();
    }
    void typedTextForTheIndex() {
        QFETCH(QString, typed);
        QFETCH(QString, table);
        QFETCH(QString, expression);
        const journalsearch::Match match = journalsearch::match(typed);
        QCOMPARE(match.table, table);
        QCOMPARE(match.expression, expression);
    }
};

QTEST_GUILESS_MAIN(TstJournalSearch)
#include "tst_journalsearch.moc"

/*
 * Checks the database layer on a real SQLite file: how tables are created from a definition and
 * rebuilt, and which rules a write has to pass. Each test starts with a new file that holds the
 * sample table and its two seed rows, next to an open shared memory database. The tests change the
 * table through the structure functions or by SQL, then read it back through the same connection.
 * Many expected values come straight from the sample definition, so a change there reaches far
 * into the tests.
 */
#include "QueryRows.h"
#include "base/Error.h"
#include "data/DbConnection.h"
#include "data/TableStructure.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace qvn;
using qvn::test::firstColumn;

namespace {

// A size of 0 is used for the types without a length. The last member stays empty; sampleTable
// sets the minimum afterwards where it needs one.
FieldDef field(const char* name, FieldType type, int size = 0, const char* dflt = "") {
    return {name, type, size, dflt, {}};
}

// A table with every field type, defaults, a minimum and both kinds of index.
TableDef sampleTable() {
    FieldDef rows = field("Rows", FieldType::Integer, 0, "2500");
    rows.minimum = "100";
    // The seed values belong to the fields behind ID in their order: "AB", 2, true, 300 are Code,
    // Small, Aktiv and Rows. The IDs 1 and 2 come from the auto-increment.
    return {"Sample",
            {field("ID", FieldType::AutoInc), field("Code", FieldType::String, 5, "T"),
             field("Small", FieldType::SmallInt, 0, "1"),
             field("Aktiv", FieldType::Boolean, 0, "False"), rows,
             field("Wann", FieldType::DateTime), field("Text", FieldType::Memo),
             field("Daten", FieldType::Blob), field("Bild", FieldType::Graphic)},
            {{PrimaryIndexName, {{"Code", true}, {"Small", false}}, true},
             {"SekIndText", {{"Text", false}}, false}},
            {{"AB", 2, true, 300}, {"CD", 3, false, 400}}};
}

// Keeps the order of the fields in the table, which the test for inserting at a position relies
// on.
QStringList fieldNames(DbConnection& db, const QString& table) {
    QStringList names;
    for (const FieldDef& f : structure::fields(db, table))
        names << f.name;
    return names;
}

} // namespace

class TstEngine : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // The memory database is opened before the file database and closed after it, in init and
    // cleanup as well as by the order of these members.
    std::unique_ptr<DbConnection> memory;
    std::unique_ptr<DbConnection> db;

private Q_SLOTS:
    void init() {
        memory = std::make_unique<DbConnection>("Memory");
        memory->openMemory();
        db = std::make_unique<DbConnection>("DbQVN");
        // The folder is shared by the tests of this class, so the file of the previous test has to
        // go before a new one is created. By then cleanup has closed it.
        QFile::remove(dir.filePath("t.sqlite"));
        db->openFile(dir.filePath("t.sqlite"));
        structure::createTable(*db, sampleTable());
    }
    void cleanup() {
        db.reset();
        memory.reset();
    }

    void createdTableReadsBackAsDefined() {
        // The lower-case name finds "Sample": table names are compared without regard to case.
        QVERIFY(structure::tableExists(*db, "sample"));
        QCOMPARE(structure::fields(*db, "Sample"), sampleTable().fields);
        QVERIFY(structure::hasIndex(*db, "Sample", PrimaryIndexName));
        QVERIFY(structure::hasIndex(*db, "Sample", "SekIndText"));
        QCOMPARE(db->scalar("PRAGMA journal_mode").toString(), QString("wal"));
    }

    void defaultsAndSeedRows() {
        QCOMPARE(
            firstColumn(*db, "SELECT Code || '/' || Rows || '/' || Aktiv FROM Sample ORDER BY ID"),
            (QStringList{"AB/300/1", "CD/400/0"}));
        // The fields left out take their defaults: T, 1, 2500 and False, which is stored as 0. The
        // new row is ID 3 after the two seed rows, and the time keeps its milliseconds as .005.
        db->exec("INSERT INTO Sample (Wann) VALUES (:W)",
                 {{"W", QDateTime(QDate(2026, 12, 13), QTime(10, 0, 0, 5))}});
        QCOMPARE(firstColumn(*db,
                             "SELECT Code || '/' || Small || '/' || Rows || '/' || Aktiv || '/' || "
                             "Wann FROM Sample WHERE ID = 3"),
                 QStringList{"T/1/2500/0/2026-12-13 10:00:00.005"});
    }

    void minimumIsEnforced() {
        // 99 is just below the minimum of 100 and is refused with an error, not raised to the
        // limit; 100 itself is allowed.
        QVERIFY_THROWS_EXCEPTION(Error, db->exec("UPDATE Sample SET Rows = 99 WHERE ID = 1"));
        QCOMPARE(db->exec("UPDATE Sample SET Rows = 100 WHERE ID = 1"), 1);
    }

    void stringsAreCutOnWrite() {
        // The size counts characters and not bytes: "Ärger" is five characters but six bytes in
        // UTF-8. Text that is too long is shortened without an error.
        db->exec("INSERT INTO Sample (Code, Small) VALUES (:C, 9)", {{"C", "Ärger123"}});
        QCOMPARE(db->scalar("SELECT Code FROM Sample WHERE Small = 9").toString(),
                 QString("Ärger"));
        // The literal in the SQL text is cut too, so the rule does not depend on bound values.
        db->exec("UPDATE Sample SET Code = 'XYZXYZXYZ' WHERE Small = 9");
        QCOMPARE(db->scalar("SELECT Code FROM Sample WHERE Small = 9").toString(),
                 QString("XYZXY"));
    }

    void emptyTextIsStoredAsNull() {
        db->exec("UPDATE Sample SET Text = :T", {{"T", QString("")}});
        // Both rows count as NULL; an empty text stored as such would give 0 here.
        QCOMPARE(db->scalar("SELECT count(*) FROM Sample WHERE Text IS NULL").toInt(), 2);
    }

    void addFieldAtPositionKeepsRowsAndIndexes() {
        // The position counts from 0, so 2 places the field behind ID and Code. Rows that already
        // exist get NULL and not the default x, which shows as "-" below.
        structure::addField(*db, "Sample", field("Neu", FieldType::String, 8, "x"), 2);
        QCOMPARE(fieldNames(*db, "Sample").mid(0, 4), (QStringList{"ID", "Code", "Neu", "Small"}));
        QCOMPARE(firstColumn(*db, "SELECT ID || Code || ifnull(Neu, '-') FROM Sample ORDER BY ID"),
                 (QStringList{"1AB-", "2CD-"}));
        QVERIFY(structure::hasIndex(*db, "Sample", "SekIndText"));
        // the size triggers know the new field
        db->exec("UPDATE Sample SET Neu = '123456789' WHERE ID = 1");
        QCOMPARE(db->scalar("SELECT Neu FROM Sample WHERE ID = 1").toString(), QString("12345678"));
        // the auto-increment goes on after the copied rows
        db->exec("INSERT INTO Sample (Code, Small) VALUES ('EF', 7)");
        QCOMPARE(db->scalar("SELECT ID FROM Sample WHERE Code = 'EF'").toInt(), 3);
    }

    void changeFieldSizeDefaultAndName() {
        FieldDef code = *structure::findField(*db, "Sample", "Code");
        // Shrinking the size to 1 also cuts the stored values, AB to A and CD to C.
        code.size = 1;
        code.defaultValue = "F";
        structure::changeField(*db, "Sample", "Code", code);
        QCOMPARE(firstColumn(*db, "SELECT Code FROM Sample ORDER BY ID"), (QStringList{"A", "C"}));
        QCOMPARE(structure::findField(*db, "Sample", "Code")->defaultValue, QString("F"));

        // The old name selects the field and the new name comes from the definition. The seed row
        // is now A with Small 2, the pair that the last INSERT repeats to break the unique index.
        FieldDef renamed = code;
        renamed.name = "Kennung";
        structure::changeField(*db, "Sample", "Code", renamed);
        QVERIFY(!structure::findField(*db, "Sample", "Code"));
        QCOMPARE(firstColumn(*db, "SELECT Kennung FROM Sample ORDER BY ID"),
                 (QStringList{"A", "C"}));
        // the primary index moved to the renamed field and is still unique
        QVERIFY_THROWS_EXCEPTION(Error,
                                 db->exec("INSERT INTO Sample (Kennung, Small) VALUES ('A', 2)"));
    }

    void failedChangeLeavesTableAsItWas() {
        FieldDef clash = *structure::findField(*db, "Sample", "Code");
        clash.name = "Small"; // a second field of that name: the rebuild fails
        QVERIFY_THROWS_EXCEPTION(Error, structure::changeField(*db, "Sample", "Code", clash));
        QCOMPARE(structure::fields(*db, "Sample"), sampleTable().fields);
        QCOMPARE(db->scalar("SELECT count(*) FROM Sample").toInt(), 2);
        // No working table of the rebuild may be left over after the failure.
        QVERIFY(!structure::tableExists(*db, "Sample_Umbau"));
    }

    void renameEmptyAndDropTables() {
        structure::renameTable(*db, "Sample", "Probe");
        QVERIFY(!structure::tableExists(*db, "Sample"));
        // The indexes move with the table and are found under its new name only.
        QVERIFY(structure::hasIndex(*db, "Probe", PrimaryIndexName));
        QVERIFY(!structure::hasIndex(*db, "Sample", PrimaryIndexName));
        QCOMPARE(db->scalar("SELECT count(*) FROM Probe").toInt(), 2);
        // Emptying removes the rows but leaves the table, so the count can still be read before it
        // is dropped.
        structure::emptyTable(*db, "Probe");
        QCOMPARE(db->scalar("SELECT count(*) FROM Probe").toInt(), 0);
        structure::dropTable(*db, "Probe");
        QVERIFY(!structure::tableExists(*db, "Probe"));
    }

    void multiStatementTextCountsChangedRows() {
        // The parameters belong to the first statement alone, and the comment after the last
        // semicolon must not count as a statement. The result adds up both updates: 1 + 2 = 3
        // rows.
        const int rows = db->exec("UPDATE Sample SET Small = :S WHERE ID = :Id;\n"
                                  "UPDATE Sample SET Rows = Rows + 1; -- all rows",
                                  {{"S", 5}, {"Id", 1}});
        QCOMPARE(rows, 3);
        QCOMPARE(firstColumn(*db, "SELECT Small || '/' || Rows FROM Sample ORDER BY ID"),
                 (QStringList{"5/301", "3/401"}));
    }

    void userTextNeverBecomesSql() {
        const QString evil = "x'); DROP TABLE Sample; --";
        db->exec("UPDATE Sample SET Text = :T WHERE ID = 1", {{"T", evil}});
        QCOMPARE(db->scalar("SELECT Text FROM Sample WHERE ID = 1").toString(), evil);
        QVERIFY(structure::tableExists(*db, "Sample"));
    }

    void unicodeUpperAndCaseSensitiveLike() {
        // SQLite's own UPPER changes ASCII letters only; here umlauts are converted as well, and ß
        // grows to SS.
        QCOMPARE(db->scalar("SELECT UPPER('müller straße')").toString(), QString("MÜLLER STRASSE"));
        QCOMPARE(db->scalar("SELECT LOWER('ÄÖÜ')").toString(), QString("äöü"));
        // ASCII text takes a shorter road to the same result.
        QCOMPARE(db->scalar("SELECT UPPER('Berg, Anna 0221-[x]') || LOWER('Z@Y~')").toString(),
                 QString("BERG, ANNA 0221-[X]z@y~"));
        // An empty text stays empty and NULL stays NULL, so neither turns into the other.
        QCOMPARE(db->scalar("SELECT UPPER('') IS NULL").toInt(), 0);
        QVERIFY(db->scalar("SELECT UPPER(NULL)").isNull());
        // By default SQLite's LIKE ignores the case of ASCII letters; on this connection 'a%' must
        // not find AB.
        QCOMPARE(db->scalar("SELECT count(*) FROM Sample WHERE Code LIKE 'a%'").toInt(), 0);
        QCOMPARE(db->scalar("SELECT count(*) FROM Sample WHERE Code LIKE 'A%'").toInt(), 1);
    }

    void memoryDatabaseIsSharedBetweenConnections() {
        // Only CD with 400 rows lies above 350. The table is then visible to another file
        // connection as Memory.Phonebook and to the memory connection under its plain name.
        db->selectIntoMemory("Phonebook", "SELECT Code, Rows FROM Sample WHERE Rows > :Min",
                             {{"Min", 350}});
        DbConnection other("DbProgramData");
        other.openFile(dir.filePath("other.sqlite"));
        QCOMPARE(firstColumn(other, "SELECT Code FROM Memory.Phonebook"), QStringList{"CD"});
        QCOMPARE(firstColumn(*memory, "SELECT Code FROM Phonebook"), QStringList{"CD"});
        // SELECT ... INTO replaces the table
        db->selectIntoMemory("Phonebook", "SELECT Code FROM Sample");
        QCOMPARE(other.scalar("SELECT count(*) FROM Memory.Phonebook").toInt(), 2);
    }

    void fileThatIsNoDatabaseStaysUntouched() {
        const QString path = dir.filePath("kaputt.sqlite");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray junk = QByteArray("Das ist keine Datenbank. ").repeated(200);
        f.write(junk);
        // Closing writes the buffered bytes to disk before the database layer opens the same path.
        f.close();
        DbConnection broken("DbQVN");
        try {
            broken.openFile(path);
            QFAIL("opened a file that is no database");
        } catch (const Error& e) {
            QVERIFY2(e.message().contains("not a database"), qPrintable(e.message()));
        }
        // After a failed open the connection counts as closed, and the file must hold the same
        // bytes with no write-ahead log beside it.
        QVERIFY(!broken.isOpen());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), junk);
        QVERIFY(!QFile::exists(path + "-wal"));
    }

    void unusableFolderFails() {
        DbConnection db2("DbQVN");
        // Missing folders are not created, and a statement on a connection that did not open
        // throws as well.
        QVERIFY_THROWS_EXCEPTION(Error, db2.openFile(dir.filePath("fehlt/nicht/da.sqlite")));
        QVERIFY(!db2.isOpen());
        QVERIFY_THROWS_EXCEPTION(Error, db2.exec("SELECT 1"));
    }
};

QTEST_GUILESS_MAIN(TstEngine)
#include "tst_engine.moc"

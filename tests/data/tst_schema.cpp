/*
 * Runs the table preparation against two database files, data and programData, and compares the
 * fields, defaults, indexes and rows it leaves with what is expected. Upgrade tests first build an
 * old layout by hand, either by stripping or shrinking the current definition or by writing the
 * old one out, insert rows, and only then call prepare(); tables that already exist are what sends
 * it down the upgrade path. Some tests also run the sqlite3 command line tool on the same file
 * while the connection here stays open. The databases are opened and closed around each test, so
 * no test may count on another's rows.
 */
#include "DatabaseFiles.h"
#include "QueryRows.h"
#include "base/Error.h"
#include "data/DbConnection.h"
#include "data/Schema.h"
#include "data/SchemaUpgrade.h"
#include "data/TableStructure.h"

#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <sqlite3.h>

using namespace qvn;
using qvn::test::DatabaseFiles;
using qvn::test::firstColumn;

namespace {

// Keeps the order of the fields, so comparing two of these lists checks the column order as well
// as the names.
QStringList names(const QList<FieldDef>& fields) {
    QStringList out;
    for (const FieldDef& f : fields)
        out << f.name;
    return out;
}

// Skipping empty parts forgives a doubled blank, but the literals passed in are joined from
// several pieces: without the blank at the end of a piece, two field names would fuse into one.
QStringList split(const char* text) {
    return QString::fromUtf8(text).split(u' ', Qt::SkipEmptyParts);
}

// Everything that makes up the layout and contents: catalog and every table's rows.
QStringList snapshot(DbConnection& db) {
    // SQLite stores no sql text for the indexes it makes by itself, and joining NULL with || gives
    // NULL. Without ifnull such an entry would lose its type and name here.
    QStringList out = firstColumn(db, "SELECT type || ' ' || name || ' ' || ifnull(sql, '') "
                                      "FROM sqlite_master ORDER BY name");
    // The row count shows seed rows inserted a second time: a table of 48 rows gives the entry
    // "name: 48" and would turn to 96.
    for (const QString& t : firstColumn(db, "SELECT name FROM sqlite_master WHERE type = 'table'"))
        out << t + ": " + db.scalar("SELECT count(*) FROM \"" + t + "\"").toString();
    return out;
}

// The stock sqlite3 tool run on the database file as a user would; its output and errors.
QString stockSqlite(const QString& file, const QString& sql) {
    QProcess tool;
    tool.start(QStringLiteral("sqlite3"), {file, sql});
    // This is false as well when the tool could not be started, so a missing sqlite3 ends up with
    // the same text as one that hangs.
    if (!tool.waitForFinished(30000))
        return QStringLiteral("(sqlite3 did not finish)");
    // Errors are joined to the output, so a statement without a result gives an empty text exactly
    // when the tool had nothing to complain about. Callers compare with QString() for that, and
    // trimming makes "ok" plus its line end equal to "ok".
    return QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError()).trimmed();
}

// REVERSE_TEXT as earlier versions registered it for their index on the contact keys.
void reverseText(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // For a NULL argument sqlite3_value_text returns a null pointer, which fromUtf8 turns into an
    // empty string. Contacts without a key are therefore indexed under empty text, not under NULL.
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])));
    std::reverse(text.begin(), text.end());
    const QByteArray reversed = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes before the call returns. The buffer belongs to
    // a local variable that is gone right after.
    sqlite3_result_text(ctx, reversed.constData(), int(reversed.size()), SQLITE_TRANSIENT);
}

// A text field with its length; the default is left empty unless a third argument gives one, as in
// str("Chat", 1, "T").
FieldDef str(const char* name, int size, const char* dflt = "") {
    return {name, FieldType::String, size, dflt, {}};
}
// For types that carry no length: the size stays 0 and there is no default.
FieldDef typed(const char* name, FieldType type) {
    return {name, type, 0, {}, {}};
}

} // namespace

// QObject has to be the first base for moc. The second base is private and brings the connections
// and the temporary folder that the tests use by their bare names. prepare() stands above the
// slots section, because Qt Test would otherwise run it as a test of its own.
class TstSchema : public QObject, DatabaseFiles {
    Q_OBJECT

    schema::PreparationResult prepare() { return schema::prepareTables(*data, *programData); }

private Q_SLOTS:
    // Qt Test calls this before each test function and, for those with a data table, before each
    // row, so the rows of one table do not see each other's changes either.
    void init() { openDatabases(); }
    void cleanup() { closeDatabases(); }

    // The first column tells which of the two databases the table belongs to. The field lists are
    // written out here and not taken from the schema functions, so an accidental change to a
    // definition shows up as a failure.
    void emptyFolderGetsEveryTable_data() {
        QTest::addColumn<bool>("inData");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("CallLog") << true << "CallLog"
                                 << split("Zeitpunkt CallID Handle CallerID CalledID Name Richtung "
                                          "Nebenstelle Connect Disconnect Busy Dauer KID Device "
                                          "Notiz DauerSek Sitzung");
        QTest::newRow("Kontakte") << true << "Kontakte"
                                  << split("ID UID Arbeit Mobil Privat Name Vorname Anrede Titel "
                                           "Firma Erstellt Editiert Datenursprung Foto Bemerkung "
                                           "ArbeitK MobilK PrivatK ArbeitKRev MobilKRev "
                                           "PrivatKRev Sortname");
        QTest::newRow("QVNTether") << true << "QVNTether"
                                   << split("ManagerText Name Vorname Nebenstelle Identifier UID "
                                            "Hilfe Feuer Polizei Amok CallState CallPopup Chat");
        QTest::newRow("QVNAlarme") << true << "QVNAlarme" << split("AlarmTyp Alarmierungstext");
        QTest::newRow("AlarmLog") << true << "AlarmLog"
                                  << split("Zeitpunkt Typ Event Absender Ziel Richtung Symbols "
                                           "Identifier");
        QTest::newRow("QVNLdap")
            << false << "QVNLdap"
            << split("ID Aktiv ConnectionName Host LocalHost Port Username Passwort Version "
                     "Timeout Anonymous FwHost FwPort FwTyp FwUsername FwPasswort AuthMechanism DN "
                     "CN Settings SearchScope SearchTimeout SearchLimit Attributes AssignedFields "
                     "SQL SqlAktiv SSLCertStore SSLCertStorePassword SSLCertStoreType "
                     "SSLCertSubject SSLStartMode SSLNichtPruefen");
        QTest::newRow("QVNOutlook") << false << "QVNOutlook"
                                    << split("ID Aktiv ConnectionName Username Passwort Timeout "
                                             "DefaultFolder FolderID Aktivierung ModusImport "
                                             "Attributes AssignedFields");
        QTest::newRow("QVNDbs")
            << false << "QVNDbs"
            << split("ID Aktiv ConnectionName Typ Modus Datenbankverzeichnis Privatverzeichnis "
                     "Host LocalHost Port Username Passwort Timeout DbsConnectionName "
                     "DbsConnectionDefFilename DbsDriverName DbsParams TimeoutConnection SQL "
                     "TimeoutAbfrage RowsetSize Attributes AssignedFields Log");
        QTest::newRow("QVNZieltasten")
            << false << "QVNZieltasten" << split("ButtonGroup ID Ziel Beschriftung");
    }
    void emptyFolderGetsEveryTable() {
        QFETCH(bool, inData);
        QFETCH(QString, table);
        QFETCH(QStringList, fields);
        prepare();
        DbConnection& db = inData ? *data : *programData;
        QCOMPARE(names(structure::fields(db, table)), fields);
    }

    // Checks what a new pair of databases contains beyond its columns: the seeded rows, and the
    // defaults that the engine fills in by itself.
    void seedRowsAndDefaults() {
        // Newly created contacts have their key fields from the start, so the flag stays false; it
        // becomes true only where the fields were added to an existing table, as in
        // oldContactsGetKeyFields().
        QVERIFY(!prepare().contactKeysAdded);
        QCOMPARE(
            firstColumn(
                *data, "SELECT AlarmTyp || ': ' || Alarmierungstext FROM QVNAlarme ORDER BY rowid"),
            (QStringList{"Hilfe: Fühle mich unwohl - benötige dringend Hilfe!",
                         "Feuer: Feueralarm! Bitte das Gebäude sofort verlassen.",
                         "Polizei: Hilfe! - Bitte die Polizei rufen.",
                         "Amok: Amokalarm! Ziehen Sie sich in sichere und abschließbare "
                         "Bereiche zurück."}));
        // One line pins the numbering: 48 rows with IDs from 0 to 47. count(Ziel) skips NULL, so
        // the last 0 says that no seeded row has a value in Ziel.
        QCOMPARE(firstColumn(*programData,
                             "SELECT count(*) || ' ' || min(ID) || ' ' || max(ID) || ' ' || "
                             "sum(ButtonGroup) || ' ' || count(Ziel) FROM QVNZieltasten"),
                 QStringList{"48 0 47 48 0"});
        QCOMPARE(structure::fields(*programData, "Lumisig").size(), 50);
        // The On and Off values are compared as the text they are stored as, decimal comma
        // included. In the first row S1_On is '0' while S2_On is '0,0', so writing both the same
        // way would fail here. Ordering by rowid also pins the order in which the profiles are
        // seeded.
        QCOMPARE(
            firstColumn(
                *programData,
                "SELECT Profile || ' ' || S0_Color || ' ' || S0_On || ' ' || S0_Repeats || ' ' || "
                "S0_NextStep || ' ' || S1_Color || ' ' || S1_On || ' ' || S1_Repeats || ' ' || "
                "S2_On || ' ' || S6_Off FROM Lumisig ORDER BY rowid"),
            (QStringList{"BL_OFF 0 0,0 1 0 0 0 0 0,0 0,0",
                         "BL_Blinken_Gelb_Rot 65535 0,5 3 1 255 0,2 5 0,0 0,0",
                         "BL_Leuchten_Gelb 65535 1 3 0 0 0,0 0 0 0,0"}));
        // Only the name is given, so the remaining values come from the column defaults. They are
        // read back joined: 0, 389, 3, 60, T and so on. A single missing default would be NULL and
        // would turn the whole joined text into NULL.
        programData->exec("INSERT INTO QVNLdap (ConnectionName) VALUES ('x')");
        QCOMPARE(firstColumn(*programData,
                             "SELECT Aktiv || Port || Version || Timeout || Anonymous || "
                             "AuthMechanism || CN || SearchTimeout || SSLStartMode FROM QVNLdap"),
                 QStringList{"0389360TIamSimple(|(sn=:SearchString*)(telephoneNumber=*:"
                             "SearchString*))10None"});
        // The statement goes straight to the engine, so the refusal has to come from the table
        // itself and not from a check in some input form.
        QVERIFY_THROWS_EXCEPTION(Error,
                                 programData->exec("INSERT INTO QVNDbs (RowsetSize) VALUES (99)"));
    }

    void secondOpeningChangesNothing() {
        prepare();
        // Taken after the first preparation, as that one is meant to change the files. The second
        // must then find nothing to create, seed or rebuild.
        const QStringList dataBefore = snapshot(*data);
        const QStringList pdBefore = snapshot(*programData);
        QVERIFY(!prepare().contactKeysAdded);
        QCOMPARE(snapshot(*data), dataBefore);
        QCOMPARE(snapshot(*programData), pdBefore);
    }

    void sameNameFirstNameAndUidCannotBeStoredTwice() {
        prepare();
        // Both inserts agree in Name, Vorname and UID and differ only in Arbeit, so nothing but
        // the combination of the three can cause the second one to be refused.
        const QString insert = "INSERT INTO Kontakte (Name, Vorname, UID, Arbeit) "
                               "VALUES ('Meier', 'Hans', 'u1', :N)";
        data->exec(insert, {{"N", "1"}});
        QVERIFY_THROWS_EXCEPTION(Error, data->exec(insert, {{"N", "2"}}));
    }

    // Builds a call table without four of its fields and with just its first index, then checks
    // that the preparation adds the fields, fills the duration in seconds and creates the indexes
    // that are gone.
    void oldJournalGetsNewFieldsAndDurations() {
        TableDef old = schema::callLog();
        old.indexes = {old.indexes.first()};
        for (const char* gone : {"DauerSek", "KID", "Notiz", "Device"})
            old.fields.removeIf([&](const FieldDef& f) { return f.name == gone; });
        structure::createTable(*data, old);
        // The expected DauerSek is 1 * 3600 + 2 * 60 + 3 = 3723. Connect and Disconnect lie 3723.9
        // seconds apart, so a value rounded up from them would be 3724 and fail.
        data->exec("INSERT INTO CallLog (Zeitpunkt, CallID, Handle, CalledID, Connect, Disconnect, "
                   "Dauer) VALUES ('2026-12-13 09:59:00.000', 1, 1, '56789', "
                   "'2026-12-13 10:00:00.000', '2026-12-13 11:02:03.900', '1:02:03')");
        // A call without Connect, Disconnect and Dauer has no duration to convert. Its DauerSek
        // must stay NULL, shown as "-" below, and not become 0.
        data->exec("INSERT INTO CallLog (Zeitpunkt, CallID, Handle, CalledID) "
                   "VALUES ('2026-12-13 12:00:00.000', 2, 2, '123')");

        prepare();
        // The order counts here: Sitzung stands behind the four removed fields, so columns merely
        // appended to the old table would end up after it and fail the comparison.
        QCOMPARE(names(structure::fields(*data, "CallLog")), names(schema::callLog().fields));
        QCOMPARE(firstColumn(*data,
                             "SELECT CallID || ':' || CalledID || ':' || ifnull(DauerSek, '-') "
                             "FROM CallLog ORDER BY CallID"),
                 (QStringList{"1:56789:3723", "2:123:-"}));
        QVERIFY(structure::hasIndex(*data, "CallLog", "SekIndZeitpunkt"));
        QVERIFY(structure::hasIndex(*data, "CallLog", "SekIndName"));
    }

    // The old table is written out in full, since it differs from today's in sizes and defaults as
    // well as in missing fields.
    void oldContactsGetKeyFields() {
        structure::createTable(
            *data, {"Kontakte",
                    {typed("ID", FieldType::AutoInc), str("UID", 64), str("Arbeit", 20),
                     str("Mobil", 20), str("Privat", 20), str("Name", 32), str("Vorname", 32),
                     str("Anrede", 10), str("Titel", 10), str("Datenursprung", 20)},
                    {},
                    {}});
        data->exec("INSERT INTO Kontakte (UID, Arbeit, Name, Vorname, Datenursprung) VALUES "
                   "('u-1', '0221 555', 'Meier', 'Hans', 'Manuell')");
        // True tells the caller that key fields were added to existing contacts. The preparation
        // leaves ArbeitK itself empty, as the trailing "-" in the last comparison shows.
        QVERIFY(prepare().contactKeysAdded);
        QCOMPARE(names(structure::fields(*data, "Kontakte")), names(schema::kontakte().fields));
        const FieldDef uid = *structure::findField(*data, "Kontakte", "UID");
        // UID grows from 64 to 255 and gets a default it did not have. The stored row keeps its
        // own 'u-1', because a new default must not touch existing values.
        QCOMPARE(uid.size, 255);
        QCOMPARE(uid.defaultValue, QString(";"));
        QCOMPARE(structure::findField(*data, "Kontakte", "Datenursprung")->size, 32);
        QCOMPARE(firstColumn(*data,
                             "SELECT ID || UID || Arbeit || Name || Vorname || Datenursprung || "
                             "ifnull(ArbeitK, '-') FROM Kontakte"),
                 QStringList{"1u-10221 555MeierHansManuell-"});
    }

    void stockSqliteToolChecksCompactsAndWrites_data() {
        QTest::addColumn<bool>("upgraded");
        QTest::newRow("database made here") << false;
        QTest::newRow("database of the version with an index on its own function") << true;
    }
    // Another program must be able to check, write and compact the file without knowing any
    // function of this one. The second data row starts from a table whose indexes call such a
    // function, which the preparation has to replace.
    void stockSqliteToolChecksCompactsAndWrites() {
        QFETCH(bool, upgraded);
        QVERIFY2(!QStandardPaths::findExecutable("sqlite3").isEmpty(),
                 "the sqlite3 tool is missing (scripts/install-deps installs it)");
        const QString file = dir->filePath("DbQVN.sqlite");
        if (upgraded) {
            TableDef old = schema::kontakte();
            // Drops the stored reversed keys, which is the state in which reversing was still left
            // to the index expression.
            old.fields.removeIf([](const FieldDef& f) { return f.name.endsWith("KRev"); });
            structure::createTable(*data, old);
            // The function has to be registered on this connection before the indexes are created
            // and before the insert below, which evaluates it. SQLite accepts only functions
            // marked deterministic in an index expression.
            QCOMPARE(sqlite3_create_function_v2(data->sqliteHandle(), "REVERSE_TEXT", 1,
                                                SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                                reverseText, nullptr, nullptr, nullptr),
                     SQLITE_OK);
            for (const char* key : {"ArbeitK", "MobilK", "PrivatK"})
                data->exec(QString("CREATE INDEX \"Kontakte_Rev%1\" ON \"Kontakte\" "
                                   "(REVERSE_TEXT(\"%1\"))")
                               .arg(key));
            data->exec("INSERT INTO Kontakte (Name, Vorname, Arbeit, ArbeitK) "
                       "VALUES ('Alt', 'A', '0221 555', '0221555')");
            // what the stock tool said to such a database
            QVERIFY(stockSqlite(file, "PRAGMA integrity_check")
                        .contains("unknown function: REVERSE_TEXT"));
        }
        prepare();
        // The tool knows no REVERSE_TEXT, so "ok" also proves that no index in the file uses it
        // any more.
        QCOMPARE(stockSqlite(file, "PRAGMA integrity_check"), QString("ok"));
        // This insert runs on the tool's own connection, where none of this program's functions
        // exist. MobilKRev can only be filled by triggers written in plain SQL.
        QCOMPARE(stockSqlite(file, "INSERT INTO Kontakte (Name, Vorname, Mobil, MobilK) "
                                   "VALUES ('Neu', 'N', '0171 42', '017142')"),
                 QString());
        // Covers the update path: PrivatK was empty at the insert, so its reversed key has to come
        // from the update trigger.
        QCOMPARE(stockSqlite(file, "UPDATE Kontakte SET PrivatK = '0221777' WHERE Name = 'Neu'"),
                 QString());
        QCOMPARE(stockSqlite(file, "INSERT INTO CallLog (Zeitpunkt, CallID, Handle, CalledID) "
                                   "VALUES ('2026-12-13 10:00:00.000', 1, 1, '4711')"),
                 QString());
        // Comes after the writes, so that the compacted file and the check that follows include
        // the rows the tool added.
        QCOMPARE(stockSqlite(file, "VACUUM"), QString());
        QCOMPARE(stockSqlite(file, "PRAGMA integrity_check"), QString("ok"));
        // rows the tool wrote carry their reversed keys as well
        QStringList expected{"Neu:-:241710:7771220"};
        // This contact was stored before the triggers existed, so its 5551220, from 0221555, shows
        // that the preparation fills old rows too. It sorts before "Neu", hence the prepend.
        if (upgraded)
            expected.prepend("Alt:5551220:-:-");
        QCOMPARE(firstColumn(*data, "SELECT Name || ':' || ifnull(ArbeitKRev, '-') || ':' || "
                                    "ifnull(MobilKRev, '-') || ':' || ifnull(PrivatKRev, '-') "
                                    "FROM Kontakte ORDER BY Name"),
                 expected);
    }

    // With its triggers in place a start reads no contact for the reversed keys; a key whose
    // triggers went missing (a table rebuilt by another tool) is filled again.
    void reversedKeysAreFilledOnlyWhereTheirTriggersWereMissing() {
        prepare();
        // The insert triggers fill both reversed keys here; the update that follows then
        // overwrites them with a marker that no real key can equal.
        data->exec("INSERT INTO Kontakte (Name, Vorname, Arbeit, ArbeitK, Mobil, MobilK) "
                   "VALUES ('Roth', 'R', '0221 1', '02211', '0171 2', '01712')");
        // written past the triggers, as only a foreign tool could
        data->exec("UPDATE Kontakte SET ArbeitKRev = 'stale', MobilKRev = 'stale'");
        // Only the trigger for the mobile key goes missing, so the two columns behave differently
        // in the second preparation.
        data->exec("DROP TRIGGER \"Kontakte_MobilKRevUpd\"");
        prepare();
        // "stale" has survived in ArbeitKRev, which shows that this key was not computed again,
        // while MobilKRev was rebuilt from 01712 to 21710.
        QCOMPARE(firstColumn(*data, "SELECT ArbeitKRev || ':' || MobilKRev FROM Kontakte"),
                 QStringList{"stale:21710"});
    }

    // The list's German order is a stored key: an older table gets it filled, and every
    // writer keeps it, the stock sqlite3 tool included.
    void contactSortKeyIsFilledAndFollowsEveryWriter() {
        // Without Sortname in the old table, the five names inserted below have no sort key until
        // prepare() adds the field and fills it.
        TableDef old = schema::kontakte();
        old.fields.removeIf([](const FieldDef& f) { return f.name == "Sortname"; });
        structure::createTable(*data, old);
        for (const char* name : {"Schmidt", "Özdemir", "Otto", "Strauß", "Abel"})
            data->exec(QString("INSERT INTO Kontakte (Name, Arbeit) VALUES ('%1', '1')")
                           .arg(QString::fromUtf8(name)));
        prepare();
        const QString file = dir->filePath("DbQVN.sqlite");
        // An insert and an update by the tool cover both ways a foreign writer can change a name:
        // "Ärger" needs a new key, and "Otto" has to lose its old one.
        QCOMPARE(stockSqlite(file, "INSERT INTO Kontakte (Name, Arbeit) VALUES ('Ärger', '2')"),
                 QString());
        QCOMPARE(stockSqlite(file, "UPDATE Kontakte SET Name = 'Mäder' WHERE Name = 'Otto'"),
                 QString());
        // Ordered by plain bytes, "Ärger" and "Özdemir" would come after "Strauß". "Mäder" in
        // third place shows that the key was replaced: with the one of "Otto" it would stand
        // behind "Özdemir".
        QCOMPARE(firstColumn(*data, "SELECT Name FROM Kontakte ORDER BY Sortname"),
                 (QStringList{"Abel", "Ärger", "Mäder", "Özdemir", "Schmidt", "Strauß"}));
        // The key is in lower case with ß written as ss, and it ends in a byte of value 1 even
        // though this contact has no first name.
        QCOMPARE(firstColumn(*data, "SELECT Sortname FROM Kontakte WHERE Name = 'Strauß'"),
                 QStringList{"strauss\x01"});
    }

    void oldTetheringTableIsRenamedAndUpgraded() {
        structure::createTable(*data,
                               {"Tethering",
                                {str("ManagerText", 32), str("Name", 20), str("Vorname", 20),
                                 str("Nebenstelle", 20), str("Identifier", 64), str("UID", 64),
                                 str("Alarm", 1), str("CallState", 1, "T"), str("Chat", 1, "T")},
                                {{PrimaryIndexName, {{"ManagerText", false}}, true}},
                                {}});
        // Both flags are set to 'F' because the default of Chat is 'T': a value lost in the
        // upgrade and refilled from the default could not pass unnoticed.
        data->exec(
            "INSERT INTO Tethering (ManagerText, Alarm, Chat) VALUES ('Kern, Eva - 12', 'F', 'F')");
        prepare();
        QVERIFY(!structure::tableExists(*data, "Tethering"));
        QCOMPARE(names(structure::fields(*data, "QVNTether")), names(schema::qvnTether().fields));
        // The old Alarm column lives on as Hilfe. New rows get 'T', yet the stored row shows 'F'
        // below, so its value was carried over and not taken from the default. Feuer is new and
        // stays NULL for that row, printed as "-".
        QCOMPARE(structure::findField(*data, "QVNTether", "Hilfe")->defaultValue, QString("T"));
        QCOMPARE(
            firstColumn(*data,
                        "SELECT ManagerText || Hilfe || Chat || ifnull(Feuer, '-') FROM QVNTether"),
            QStringList{"Kern, Eva - 12FF-"});
        // The unique index has to survive both the renaming and the change of the columns.
        QVERIFY(structure::hasIndex(*data, "QVNTether", PrimaryIndexName));
    }

    void oldLdapTableIsUpgraded() {
        TableDef old = schema::qvnLdap();
        for (const char* gone :
             {"AuthMechanism", "SQL", "SqlAktiv", "SSLCertStore", "SSLCertStorePassword",
              "SSLCertStoreType", "SSLCertSubject", "SSLStartMode", "SSLNichtPruefen"})
            old.fields.removeIf([&](const FieldDef& f) { return f.name == gone; });
        // Besides the missing fields, some that remain differ in size or default. The preparation
        // has to compare complete definitions, not just names.
        for (FieldDef& f : old.fields) {
            if (f.name == "DN" || f.name == "CN")
                f.size = 64;
            if (f.name == "CN" || f.name == "SearchTimeout" || f.name == "SearchLimit")
                f.defaultValue.clear();
        }
        structure::createTable(*programData, old);
        // 64 characters fill the old DN field to its limit, so a row cut short while the table is
        // rebuilt would show in length(DN) at the end.
        programData->exec("INSERT INTO QVNLdap (ConnectionName, DN) VALUES ('Firma', :DN)",
                          {{"DN", QString(64, u'd')}});
        prepare();
        const TableDef current = schema::qvnLdap();
        // Has to come before the loop, which dereferences the lookup of each name in the current
        // definition; a field unknown there would have no definition to point to.
        QCOMPARE(names(structure::fields(*programData, "QVNLdap")), names(current.fields));
        for (const FieldDef& f : structure::fields(*programData, "QVNLdap")) {
            FieldDef expected = *current.field(f.name);
            // The one default where an upgraded table differs from a new one: the added column
            // gets amSimple, while seedRowsAndDefaults() reads IamSimple from a new table.
            if (f.name == "AuthMechanism")
                expected.defaultValue = "amSimple";
            QCOMPARE(f, expected);
        }
        QCOMPARE(firstColumn(*programData, "SELECT ConnectionName || length(DN) FROM QVNLdap"),
                 QStringList{"Firma64"});
    }

    // Folder paths were cut to 64 characters: the fields take whole paths, the rows stay.
    void oldDbsTableTakesWholeFolderPaths() {
        TableDef old = schema::qvnDbs();
        for (FieldDef& f : old.fields)
            if (f.name == "Datenbankverzeichnis" || f.name == "Privatverzeichnis")
                f.size = 64;
        structure::createTable(*programData, old);
        programData->exec("INSERT INTO QVNDbs (ConnectionName, Datenbankverzeichnis) "
                          "VALUES ('Lager', '/srv/daten')");
        prepare();
        const TableDef current = schema::qvnDbs();
        for (const FieldDef& f : structure::fields(*programData, "QVNDbs"))
            QCOMPARE(f, *current.field(f.name));
        // The loop above only proves that table and definition agree. This line pins the size
        // itself, so shrinking the definition would not go unnoticed.
        QCOMPARE(current.field("Datenbankverzeichnis")->size, 255);
        // The path is 5 + 150 + 12 = 167 characters long, too much for the old 64 and within the
        // new 255.
        const QString path = "/srv/" + QString(150, u'v') + "/Telefonbuch";
        programData->exec("UPDATE QVNDbs SET Datenbankverzeichnis = :P", {{"P", path}});
        QCOMPARE(firstColumn(*programData,
                             "SELECT ConnectionName || ' ' || Datenbankverzeichnis FROM QVNDbs"),
                 QStringList{"Lager " + path});
    }

    // A folder or address-book URL longer than the old field is kept whole after the upgrade.
    void oldOutlookTableKeepsLongFolders() {
        TableDef old = schema::qvnOutlook();
        for (FieldDef& f : old.fields)
            if (f.name == "FolderID")
                f.size = 128;
        structure::createTable(*programData, old);
        // 11 + 117 = 128 characters fill the old field exactly; the second path has 611, which
        // only the upgraded field can take.
        const QString kept = "/home/anna/" + QString(117, u'k');
        const QString deep = "/home/anna/" + QString(600, u'd');
        programData->exec("INSERT INTO QVNOutlook (ConnectionName, FolderID) VALUES ('Alt', :F)",
                          {{"F", kept}});
        prepare();
        QCOMPARE(*structure::findField(*programData, "QVNOutlook", "FolderID"),
                 *schema::qvnOutlook().field("FolderID"));
        programData->exec("INSERT INTO QVNOutlook (ConnectionName, FolderID) VALUES ('Neu', :F)",
                          {{"F", deep}});
        QCOMPARE(firstColumn(*programData, "SELECT FolderID FROM QVNOutlook ORDER BY ID"),
                 (QStringList{kept, deep}));
    }

    // An identity longer than the old 32-character key is stored whole after the upgrade.
    void oldTetherTableKeepsLongIdentities() {
        TableDef old = schema::qvnTether();
        for (FieldDef& f : old.fields)
            if (f.name == "ManagerText")
                f.size = 32;
        structure::createTable(*data, old);
        data->exec("INSERT INTO QVNTether (ManagerText) VALUES ('Kern, Eva - 12')");
        prepare();
        QCOMPARE(*structure::findField(*data, "QVNTether", "ManagerText"),
                 *schema::qvnTether().field("ManagerText"));
        QVERIFY(structure::hasIndex(*data, "QVNTether", PrimaryIndexName));
        // 38 characters, six more than the old key could hold.
        const QString longer = "Müller-Lüdenscheidt, Wilhelmine - 4711";
        data->exec("INSERT INTO QVNTether (ManagerText) VALUES (:T)", {{"T", longer}});
        QCOMPARE(firstColumn(*data, "SELECT ManagerText FROM QVNTether ORDER BY ManagerText"),
                 (QStringList{"Kern, Eva - 12", longer}));
    }

    // Pins the order of the work when it breaks off. A view occupies the name CallLog, so that
    // table cannot be created. The program data is finished by then, while Kontakte and QVNAlarme
    // come later and must not exist.
    void engineErrorEndsPreparation() {
        data->exec("CREATE VIEW CallLog AS SELECT 1 AS x");
        QVERIFY_THROWS_EXCEPTION(Error, prepare());
        QVERIFY(structure::tableExists(*programData, "QVNZieltasten"));
        QVERIFY(!structure::tableExists(*data, "Kontakte"));
        QVERIFY(!structure::tableExists(*data, "QVNAlarme"));
    }
};

QTEST_GUILESS_MAIN(TstSchema)
#include "tst_schema.moc"

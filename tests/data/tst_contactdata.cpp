// The data rules of the contacts, the phonebook search, the speed-dial table and the import:
// on a real data module in a temporary folder.
#include "DataModuleFixture.h"
#include "PhonebookData.h"
#include "ScriptedPrompter.h"

#include "base/AllgProz.h"
#include "base/Error.h"
#include "data/ContactCsvImport.h"
#include "data/ContactStore.h"
#include "data/PhonebookSearch.h"
#include "data/SpeedDialTable.h"
#include "data/SqlText.h"

#include <QTest>

using namespace qvn;
using namespace qvn::test;

namespace {

// Turns each hit into one "source|name|vorname|arbeit" text, in the order hitsBySource gives them,
// so a comparison checks the grouping as well as the fields. A contact found by its mobile number
// alone leaves the last part empty: "Kontakte|Schulz|Eva|".
QStringList hitLines(DbConnection& db) {
    QStringList lines;
    for (const phonebook::Hit& h : phonebook::hitsBySource(db))
        lines << QStringList{h.source, h.name, h.vorname, h.arbeit}.join(u'|');
    return lines;
}

// A NULL reads as an empty text here, so a query that has to tell NULL from empty must mark it
// itself, as coalesce(ArbeitK, '-') does below.
QStringList column(DbConnection& db, const QString& sql) {
    QSqlQuery q = db.select(sql);
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace

// Runs every test on a data module of its own that init() fills with the same four contacts and
// five calls. The prompter is shared by all tests and declared first, so it is there before a
// module and outlives it.
class TstContactData : public QObject {
    Q_OBJECT
    ScriptedPrompter prompter;
    // Held by pointer so that init() can build a new module for each test and for each row of test
    // data.
    std::unique_ptr<DataModuleFixture> data;

    // Valid only between init() and cleanup(); outside them there is no module to refer to.
    DbConnection& db() { return data->dm.Database(); }

private Q_SLOTS:
    void init() {
        data = std::make_unique<DataModuleFixture>();
        QVERIFY(data->open());
        TDMDbIsam& dm = data->dm;
        // Meier has 0221 at the start of the work number and Schulz in the middle of the mobile
        // number, so a search for "0221" must look into both fields and at any position.
        addContact(dm, {{"Name", "Meier"}, {"Vorname", "Hans"}, {"Arbeit", "0221 12345"}});
        addContact(dm, {{"Name", "Schulz"}, {"Vorname", "Eva"}, {"Mobil", "0171 0221999"}});
        // An origin of its own puts Weber outside the group "Kontakte"; with only a private
        // number, the work field of the hit stays empty.
        addContact(dm, {{"Name", "Weber"},
                        {"Vorname", "Jan"},
                        {"Privat", "089 555"},
                        {"Datenursprung", "Büro-Outlook"}});
        addContact(dm, {{"Name", "Lang"},
                        {"Vorname", "Uwe"},
                        {"Arbeit", "030 1"},
                        {"Datenursprung", "Manuell"}});
        // The partner of a "geh" call is the second number, that of a "kom" call the first; 201 is
        // the own side and must not turn up in the hits.
        addCall(dm, "geh", "201", "022177", "Firma Obermeier");
        addCall(dm, "geh", "201", "022177", "Firma Obermeier"); // the same pair once
        addCall(dm, "kom", "0221555", "201", "Anrufer Köln");
        addCall(dm, "kom", "040333", "201", "MEIERHOF");
        // Matches none of the texts searched below, so a search that returned the whole journal
        // would show.
        addCall(dm, "geh", "201", "040111", "Niemand");
    }
    // The module goes first, so that whatever it might ask while closing is still recorded when
    // the texts are compared. A test here passes only if no message was shown.
    void cleanup() {
        data.reset();
        QCOMPARE(prompter.texts(), QStringList());
    }

    // Contacts in the group of their origin, then the journal pairs; the name in any case.
    void searchFindsNamesAndNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("hits");
        // Found at the start of a word, inside "Obermeier" and in capitals; the journal pairs
        // follow the contact, sorted by name.
        QTest::newRow("meier") << "meier"
                               << QStringList{"Kontakte|Meier|Hans|0221 12345",
                                              "CallLog|Firma Obermeier||022177",
                                              "CallLog|MEIERHOF||040333"};
        // incoming numbers are matched like outgoing ones
        QTest::newRow("0221") << "0221"
                              << QStringList{"Kontakte|Meier|Hans|0221 12345",
                                             "Kontakte|Schulz|Eva|",
                                             "CallLog|Anrufer Köln||0221555",
                                             "CallLog|Firma Obermeier||022177"};
        // Two letters are enough to match inside a word: M-ei-er, Oberm-ei-er, M-EI-ERHOF.
        // "Niemand" has them the other way round and stays out.
        QTest::newRow("two letters")
            << "ei"
            << QStringList{"Kontakte|Meier|Hans|0221 12345", "CallLog|Firma Obermeier||022177",
                           "CallLog|MEIERHOF||040333"};
        // SQLite's own LIKE folds only ASCII letters, so "KÖLN" finds "Köln" only if the search
        // folds the umlaut itself.
        QTest::newRow("umlaut in any case")
            << "KÖLN" << QStringList{"CallLog|Anrufer Köln||0221555"};
        QTest::newRow("origin keeps its group")
            << "weber" << QStringList{"Büro-Outlook|Weber|Jan|"};
        QTest::newRow("Manuell is Kontakte") << "lang" << QStringList{"Kontakte|Lang|Uwe|030 1"};
        QTest::newRow("no hits") << "zzz" << QStringList{};
    }
    void searchFindsNamesAndNumbers() {
        QFETCH(QString, text);
        QFETCH(QStringList, hits);
        // Without outside connectors the hits are complete when the call returns, so they are
        // compared at once, with no waiting.
        phonebook::search(db(), text, nullptr, {});
        QCOMPARE(hitLines(db()), hits);
    }

    // A text most contacts hold reads the contacts in the order of the hits; one that few
    // hold reads them through the search index and sorts them. Both give the same hits in the
    // same order: hand-entered ones (no origin, empty, "Manuell") by name, then each origin.
    void searchOrderAlikeForFewAndMostHits_data() {
        // init() has stored four contacts without 4711. With no others 7 of 11 contacts hold the
        // text, with 20 others 7 of 31.
        QTest::addColumn<int>("others");
        QTest::newRow("most contacts hold it") << 0;
        QTest::newRow("few contacts hold it") << 20;
    }
    void searchOrderAlikeForFewAndMostHits() {
        QFETCH(int, others);
        // Stored in an order that is sorted neither by name nor by origin, so hits in the order of
        // storing would fail. A nullptr stands for a contact without the origin field, which
        // differs from an empty origin.
        const char* const contacts[][2] = {{"Zeta", nullptr},      {"Alpha", "Manuell"},
                                           {"Mitte", ""},          {"Beta", "Outlook B"},
                                           {"Gamma", "Outlook A"}, {"Delta", "Outlook A"},
                                           {"Eta", "Outlook A"}};
        for (const auto& [name, origin] : contacts) {
            QVariantMap fields{{"Name", name}, {"Mobil", "0170 4711"}};
            if (origin)
                fields.insert("Datenursprung", origin);
            addContact(data->dm, fields);
        }
        // Neither name nor number holds 4711: these only raise the number of contacts that do not
        // match.
        for (int i = 0; i < others; ++i)
            addContact(data->dm, {{"Name", QString("Other%1").arg(i)}, {"Arbeit", "030 2"}});
        // Searches the contacts alone; the rowid order read below is the order in which the hits
        // were written to the table.
        phonebook::SearchKontakte(db(), "4711");
        QCOMPARE(
            column(db(), "SELECT Source || '|' || Name FROM Memory.Phonebook ORDER BY rowid"),
            (QStringList{"Kontakte|Alpha", "Kontakte|Mitte", "Kontakte|Zeta", "Outlook A|Delta",
                         "Outlook A|Eta", "Outlook A|Gamma", "Outlook B|Beta"}));
    }

    void secondSearchReplacesTheFirst() {
        phonebook::search(db(), "meier", nullptr, {});
        phonebook::search(db(), "weber", nullptr, {});
        QCOMPARE(hitLines(db()), QStringList{"Büro-Outlook|Weber|Jan|"});
        // the outside sources of the first search answer late: never into the second's table
        FakeConnectors outside(db());
        // The fake source writes the searched text into Arbeit, so its row tells which search it
        // came from: a late answer to the first one would read "LDAP Zentrale|meier".
        outside.ldap = {"LDAP Zentrale"};
        int finished = 0;
        // Started and at once overtaken by the next search, before the event loop could deliver
        // any outside answer.
        phonebook::search(db(), "meier", &outside, {{}, [&](const auto&) {
                                                        ++finished;
                                                    }});
        phonebook::search(db(), "weber", &outside, {{}, [&](const auto&) {
                                                        ++finished;
                                                    }});
        // Two searches were started but one end is expected: the overtaken search does not report.
        QTRY_COMPARE(finished, 1);
        // Weber has no work number, and joining a NULL with || would make the whole text NULL;
        // ifnull keeps the source readable.
        QCOMPARE(column(db(), "SELECT Source || '|' || ifnull(Arbeit, '') FROM Memory.Phonebook"),
                 (QStringList{"Büro-Outlook|", "LDAP Zentrale|weber"}));
    }

    // Quotes and wildcards typed are characters to find, never SQL or patterns.
    void quotesAndWildcardsAreCharacters_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        // Unescaped, this quote would end the SQL text early; as a character it is found in one
        // name only.
        QTest::newRow("quote") << "'" << QStringList{"O'Neil"};
        QTest::newRow("percent") << "%" << QStringList{"100%ig"};
        // As a LIKE pattern "_" stands for any one character and would hit all the names, "ab" and
        // "Plain" included.
        QTest::newRow("underscore") << "_" << QStringList{"a_b"};
        QTest::newRow("quote and more") << "o'n" << QStringList{"O'Neil"};
        // Read as SQL the condition would be true for every contact; read as text it is in no
        // name, so nothing may be found.
        QTest::newRow("injection") << "x' OR '1'='1" << QStringList{};
    }
    void quotesAndWildcardsAreCharacters() {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        for (const char* name : {"O'Neil", "100%ig", "a_b", "ab", "Plain"})
            addContact(data->dm, {{"Name", name}, {"Arbeit", "7"}});
        // No order is asked of the result, since each text is expected to hit one name at most.
        phonebook::SearchKontakte(db(), text);
        QCOMPARE(column(db(), "SELECT Name FROM Memory.Phonebook"), names);
    }

    // One failing source is named; the hits of every other source are kept.
    void failingSourceIsNamedOthersStay() {
        // Two directories and one database, of which only the first directory fails: it must stop
        // neither the source of its own kind nor the one after it.
        FakeConnectors outside(db());
        outside.ldap = {"LDAP Zentrale", "LDAP Filiale"};
        outside.dbs = {"Warenwirtschaft"};
        outside.failing = {"LDAP Zentrale"};
        // Empty until the search has ended, so the wait below can tell "not finished yet" from
        // "finished without failures".
        std::optional<PhonebookSourceFailures> failures;
        phonebook::search(db(), "meier", &outside, {{}, [&](const PhonebookSearchOutcome& o) {
                                                        failures = o.failures;
                                                    }});
        QTRY_VERIFY(failures);
        QCOMPARE(failures->size(), 1);
        QCOMPARE(failures->first().source, QString("LDAP Zentrale"));
        // The rowid order shows the order of writing: own contacts, journal, then the outside
        // sources that answered. The failed one leaves no row.
        QCOMPARE(column(db(), "SELECT DISTINCT Source FROM Memory.Phonebook ORDER BY rowid"),
                 (QStringList{"Kontakte", "CallLog", "LDAP Filiale", "Warenwirtschaft"}));
    }

    // The save rule drops a contact without a name or without a number and fills the keys.
    void saveRuleAndKeys() {
        ContactStore store(db());
        // 0 is the answer for a dropped contact. This one has a name but no number, the next a
        // number but no name; a first name alone is enough, as the third shows.
        QCOMPARE(addContact(data->dm, {{"Name", "Ohne"}}), 0);
        QCOMPARE(addContact(data->dm, {{"Arbeit", "0221 1"}}), 0);
        const int id = addContact(data->dm, {{"Vorname", "Nur"}, {"Mobil", "+49 171 2345"}});
        QVERIFY(id > 0);
        const QSqlRecord saved = store.load(id);
        // Compared with the result of NormalizeNumber, so the expectation follows the dialing
        // rules in force. The check below it rules out that both sides are merely empty.
        QCOMPARE(saved.value("MobilK").toString(), allgProz().NormalizeNumber("+49 171 2345"));
        QVERIFY(!saved.value("MobilK").toString().isEmpty());
        // The contact was given no creation time, so the saving must have filled it in.
        QVERIFY(!saved.value("Erstellt").isNull());
        QSqlRecord changed = saved;
        // Mobil is the only number of this contact, so clearing it breaks the save rule; the
        // stored row has to keep its old number.
        changed.setValue("Mobil", QVariant());
        QCOMPARE(store.save(changed), 0); // no number left: the change is dropped
        QCOMPARE(store.load(id).value("Mobil").toString(), QString("+49 171 2345"));
    }

    // The recomputation fills keys that an import left empty and keeps the reversed keys.
    void translateFillsEmptyKeys() {
        // Written straight by SQL, past the save rule, so the key columns stay NULL, which the
        // next check confirms before the recomputation starts.
        db().exec("INSERT INTO Kontakte (Name, Arbeit, Mobil) VALUES ('Import', '0221 4711', "
                  "'0049 171 99')");
        QCOMPARE(column(db(), "SELECT coalesce(ArbeitK, '-') FROM Kontakte WHERE Name = 'Import'"),
                 QStringList{"-"});
        QList<int> progress;
        const int changed =
            translateContactNumbers(db(), [&](int done, int total) { progress << done << total; });
        // Only the imported contact counts: those of init() were saved through the rule and have
        // their keys already.
        QCOMPARE(changed, 1);
        QVERIFY(!progress.isEmpty());
        const QString mobile = allgProz().NormalizeNumber("0049 171 99");
        // The reversed key turns the ending of a number into a beginning, so it has to change
        // together with the key itself.
        QCOMPARE(column(db(), "SELECT ArbeitK || ' ' || MobilK || ' ' || MobilKRev FROM Kontakte "
                              "WHERE Name = 'Import'"),
                 QStringList{allgProz().NormalizeNumber("0221 4711") + ' ' + mobile + ' ' +
                             reversed(mobile)});
        QCOMPARE(translateContactNumbers(db()), 0); // nothing left to change
    }

    // The slices, however large they grow, cover every contact once, gaps in the IDs included;
    // the database's own checkpoint setting is back afterwards.
    void translationCoversEveryContact() {
        // The IDs run 13, 16, 19 and so on up to 10 + 3000 * 3 = 9010, leaving two free between
        // neighbours.
        db().exec(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
            "INSERT INTO Kontakte (ID, Name, Arbeit) SELECT 10 + i * 3, 'N' || i, '0221 ' || i "
            "FROM n");
        // Read beforehand because the translation may change it for its own run; the last check
        // compares with this value instead of a fixed number.
        const int autoCheckpoint = db().scalar("PRAGMA wal_autocheckpoint").toInt();
        int last = 0;
        int total = 0;
        // QVERIFY returns from the lambda only: a step that does not advance is recorded as a
        // failure, but the translation runs on.
        const int changed = translateContactNumbers(db(), [&](int done, int all) {
            QVERIFY(done > last);
            last = done;
            total = all;
        });
        QCOMPARE(changed, 3000);
        // The progress is counted in IDs, not in contacts: the total is the highest ID, 9010,
        // although only 3000 contacts change.
        QCOMPARE(total, 9010);
        QCOMPARE(last, total);
        // ID > 10 keeps to the contacts inserted above, the lowest of which is 13.
        QCOMPARE(
            db().scalar("SELECT count(*) FROM Kontakte WHERE ID > 10 AND ArbeitK IS NULL").toInt(),
            0);
        QCOMPARE(db().scalar("PRAGMA wal_autocheckpoint").toInt(), autoCheckpoint);
    }

    // Covers a separator inside quotes, doubled quotes, an empty first name, a German date and a
    // column no contact field belongs to.
    void csvImportMapsHeaderAndDates() {
        const contactimport::CsvTable table =
            contactimport::parse("Name;Vorname;Arbeit;Erstellt;Unbekannt\n"
                                 "\"Krüger; Söhne\";Jörg;0221 5;31.12.2023;x\n"
                                 "\"Zitat \"\"A\"\"\";;030 9;;\n"
                                 "Ohne Nummer;Ina;;;\n");
        QCOMPARE(table.rows.size(), 3);
        const QStringList mapping = contactimport::defaultMapping(table.header);
        // One entry for each column of the file, in its order; an empty one means the column is
        // not imported.
        QCOMPARE(mapping, (QStringList{"Name", "Vorname", "Arbeit", "Erstellt", ""}));
        const contactimport::Result r = contactimport::importRows(db(), table, mapping);
        // The third row has a name but no number, so the save rule drops it and it counts as
        // skipped, not as an error.
        QCOMPARE(r.imported, 2);
        QCOMPARE(r.skipped, 1);
        // 31.12.2023 is stored as 2023-12-31; substr cuts off whatever time of day follows.
        QCOMPARE(column(db(), "SELECT Name || '/' || substr(Erstellt, 1, 10) FROM Kontakte "
                              "WHERE Name LIKE 'Kr%'"),
                 QStringList{"Krüger; Söhne/2023-12-31"});
        QCOMPARE(column(db(), "SELECT Name FROM Kontakte WHERE Name LIKE 'Zitat%'"),
                 QStringList{"Zitat \"A\""});
    }

    // Names from a file show no invisible characters; a remark keeps its lines.
    void csvImportCleansNamesAndKeepsRemarkLines() {
        // The names carry a direction override, a zero-width space and an isolate. The line break
        // in the quoted remark belongs to the field and must not end the row.
        const contactimport::CsvTable table = contactimport::parse(
            QString::fromUtf8("Name;Vorname;Arbeit;Bemerkung\n"
                              "\u202eKrüger;J\u200bö\u2066rg;0221 5;\"Zeile 1\nZeile 2\"\n"));
        const QStringList mapping = contactimport::defaultMapping(table.header);
        QCOMPARE(contactimport::importRows(db(), table, mapping).imported, 1);
        // Found by the end of its number key, so the query does not depend on the names it is
        // meant to check.
        QCOMPARE(column(db(), "SELECT Name || '|' || Vorname || '|' || Bemerkung FROM Kontakte "
                              "WHERE ArbeitK LIKE '%2215'"),
                 QStringList{QString::fromUtf8("Krüger|Jörg|Zeile 1\nZeile 2")});
    }

    // A contact already stored, or twice in the file, is counted and not stored again; one that
    // differs in a single number or the first name is a contact of its own.
    void csvImportSkipsStoredContacts() {
        // Row two repeats row one; row three adds a mobile number and row four lacks the first
        // name. That makes three contacts and one duplicate.
        const QString text = "Name;Vorname;Arbeit;Mobil\n"
                             "Krüger;Jörg;0221 5;\n"
                             "Krüger;Jörg;0221 5;\n"
                             "Krüger;Jörg;0221 5;0171 1\n"
                             "Krüger;;0221 5;\n";
        const contactimport::CsvTable table = contactimport::parse(text);
        const QStringList mapping = contactimport::defaultMapping(table.header);
        const contactimport::Result first = contactimport::importRows(db(), table, mapping);
        QCOMPARE(first.imported, 3);
        QCOMPARE(first.duplicates, 1);
        // Now all four rows are in the database already, the repeated one included, hence four
        // duplicates.
        const contactimport::Result again = contactimport::importRows(db(), table, mapping);
        QCOMPARE(again.imported, 0);
        QCOMPARE(again.duplicates, 4);
        QCOMPARE(db().scalar("SELECT count(*) FROM Kontakte WHERE Name = 'Krüger'").toInt(), 3);
    }

    // A bad line stops the import with its line number; nothing of the file is stored.
    void csvImportErrorNamesLineAndKeepsNothing_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("date") << "Name;Arbeit;Erstellt\nA;1;01.01.2024\nB;2;2024-13-01\n"
                              << "Zeile 3";
        QTest::newRow("too long") << "Name;Arbeit\nA;1\n\nB;123456789012345678901\n"
                                  << "Zeile 4";
        QTest::newRow("open quote") << "Name;Arbeit\nA;1\n\"B;2\n"
                                    << "Zeile 3";
    }
    void csvImportErrorNamesLineAndKeepsNothing() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        const int before = db().scalar("SELECT count(*) FROM Kontakte").toInt();
        try {
            // Either step may throw, depending on the error, so both are in the try block; QFAIL
            // is reached only if neither does.
            const contactimport::CsvTable table = contactimport::parse(text);
            contactimport::importRows(db(), table, contactimport::defaultMapping(table.header));
            QFAIL("no error");
        } catch (const Error& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        QCOMPARE(db().scalar("SELECT count(*) FROM Kontakte").toInt(), before);
    }

    // A key is free as long as nothing is written to it: with all 48 empty the first free one is
    // 0, after writing key 0 it is 1.
    void speedDialArrangementAndFreeKeys() {
        DbConnection& pd = data->dm.DatabasePD();
        QCOMPARE(speeddial::load(pd).size(), 48);
        QCOMPARE(speeddial::firstFreeKey(pd), 0);
        QVERIFY(speeddial::writeKey(pd, 0, "0221 1", "Büro"));
        QCOMPARE(speeddial::firstFreeKey(pd), 1);
        QList<SpeedDialKey> keys = speeddial::load(pd);
        // Moves the written key from place 0 to 5; the keys from 1 to 5 each slide down by one.
        keys.move(0, 5);
        speeddial::saveArrangement(pd, keys);
        const QList<SpeedDialKey> again = speeddial::load(pd);
        QCOMPARE(again.at(5).ziel, QString("0221 1"));
        // Saving numbers the keys by their place in the list, so the IDs run from 0 without gaps
        // and the moved key is now 5, with its number and its label.
        for (int i = 0; i < again.size(); ++i)
            QCOMPARE(again.at(i).id, i);
        QCOMPARE(speeddial::loadKey(pd, 5).beschriftung, QString("Büro"));
    }
};

// The waits of the QTRY checks need the event loop of the application made here. The include below
// has to follow the class, since its Q_OBJECT stands in a .cpp file.
QTEST_MAIN(TstContactData)
#include "tst_contactdata.moc"

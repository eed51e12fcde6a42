// `quorvin --search TEXT`: the program against a data folder with contacts and a journal, and
// the printing with outside phonebooks faked behind their seam.
#include "DataModuleFixture.h"
#include "HostileDirectory.h"
#include "PhonebookData.h"
#include "PhonebookServers.h"
#include "ScriptedPrompter.h"

#include "app/SearchCommand.h"
#include "data/DbConnection.h"

#include <QDir>
#include <QProcess>
#include <QTest>
#include <QTextStream>

using namespace qvn;
using namespace qvn::test;

// Most tests fill a data folder inside a temporary home, close it with dm.shutdown() and then run
// the real program on it, comparing exit code, output and error output. The last test calls the
// printing function directly with fake sources. Exit code 0 means the search ran, with or without
// hits, 2 that there is no database, and 3 that at least one source failed while the others still
// printed.
class TstSearchCommand : public QObject {
    Q_OBJECT
    ScriptedPrompter prompter;
    // The home folder of the started program, deleted with its contents when init() replaces it.
    // The data store keeps its files below it.
    std::unique_ptr<QTemporaryDir> home;
    // Writes the test data. Its databases must be shut down before the program is started on the
    // same files.
    std::unique_ptr<DataModuleFixture> data;

    // The program with this data folder as its default one and nothing stored.
    int quorvin(const QStringList& arguments, QString* out, QString* err) {
        // The system's environment is the base, and only the entries that lead to a user's files
        // are replaced.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home->path());
        // A config folder that nothing has written to means no stored settings, so the program
        // falls back to its default data folder below XDG_DATA_HOME. That is the one init() fills.
        env.insert("XDG_CONFIG_HOME", home->filePath("config"));
        env.insert("XDG_DATA_HOME", home->filePath("share"));
        env.insert("QUORVIN_PROGRAMDATA", data->programDataDir());
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(QUORVIN_BIN), arguments);
        // Also false when the program could not be started. The result -1 cannot be mistaken for
        // an expected exit code, and this limit of 20 s is what catches a search that hangs.
        if (!process.waitForFinished(20000))
            return -1;
        *out = QString::fromUtf8(process.readAllStandardOutput());
        *err = QString::fromUtf8(process.readAllStandardError());
        // After a crash exitCode() means nothing, so a crash also gives -1.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

private Q_SLOTS:
    void init() {
        home = std::make_unique<QTemporaryDir>();
        data = std::make_unique<DataModuleFixture>();
        // Set before open(), which creates the databases in this folder.
        data->dm.DataDir = home->filePath("share/Holmbrek");
        QDir().mkpath(data->dm.DataDir);
        QVERIFY(data->open());
        TDMDbIsam& dm = data->dm;
        addContact(dm, {{"Name", "Meier"},
                        {"Vorname", "Hans"},
                        {"Arbeit", "0221 12345"},
                        {"Anrede", "Herr"},
                        {"Titel", "Dr."}});
        addContact(
            dm,
            {{"Name", "Schmidt"}, {"Vorname", "Eva"}, {"Mobil", "0171 0221"}, {"Privat", "030 1"}});
        // The origin replaces "Kontakte" as the source in the output: this contact prints under
        // "Outlook".
        addContact(dm, {{"Name", "Kaiser"}, {"Arbeit", "089 2"}, {"Datenursprung", "Outlook"}});
        // Inserted out of order, so the sorted output cannot come from the order of insertion.
        for (const char* name : {"Zeller", "Özdemir", "Ohm"})
            addContact(dm, {{"Name", name}, {"Arbeit", "0761 1"}});
        // The same call twice: the journal's hits must print it once.
        addCall(dm, "geh", "201", "0221777", "Obermeier GmbH");
        addCall(dm, "geh", "201", "0221777", "Obermeier GmbH");
        // For an incoming call the hit shows the caller's number, here 040 9; for an outgoing one
        // it shows the number called. The capitals check that "meier" is found regardless of case.
        addCall(dm, "kom", "040 9", "201", "Frau MEIER");
        addCall(dm, "geh", "201", "089 3", "Niemand");
    }
    void cleanup() {
        // Closed before the check, so a message box raised while closing also fails the test.
        data.reset();
        QCOMPARE(prompter.texts(), QStringList());
    }

    // Each output line has eight fields separated by tabs: source, Name, Vorname, Arbeit, Mobil,
    // Privat, Anrede and Titel. Empty fields keep their tabs, so a line can be split by position.
    void searchPrintsTheHits_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("meier") << "meier"
                               << QStringList{"Kontakte\tMeier\tHans\t0221 12345\t\t\tHerr\tDr.",
                                              "CallLog\tFrau MEIER\t\t040 9\t\t\t\t",
                                              "CallLog\tObermeier GmbH\t\t0221777\t\t\t\t"};
        // The text is looked for in the number fields too: Meier is found by Arbeit, Schmidt by
        // Mobil.
        QTest::newRow("0221") << "0221"
                              << QStringList{"Kontakte\tMeier\tHans\t0221 12345\t\t\tHerr\tDr.",
                                             "Kontakte\tSchmidt\tEva\t\t0171 0221\t030 1\t\t",
                                             "CallLog\tObermeier GmbH\t\t0221777\t\t\t\t"};
        // German order: Özdemir with the O's
        QTest::newRow("0761") << "0761"
                              << QStringList{"Kontakte\tOhm\t\t0761 1\t\t\t\t",
                                             "Kontakte\tÖzdemir\t\t0761 1\t\t\t\t",
                                             "Kontakte\tZeller\t\t0761 1\t\t\t\t"};
        QTest::newRow("no hits") << "xyz" << QStringList{};
    }
    void searchPrintsTheHits() {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        // Closes the databases before a second process opens the same files.
        data->dm.shutdown();
        QString out, err;
        QCOMPARE(quorvin({"--search", text}, &out, &err), 0);
        QCOMPARE(err, QString());
        QCOMPARE(out.split('\n', Qt::SkipEmptyParts), lines);
    }

    // The stored connections of every kind answer under their names, in the order of the search
    // steps (directories, then databases); one that cannot be reached is named, the others
    // still print.
    void outsidePhonebooksPrintUnderTheirConnectionNames() {
        const PhonebookServers servers = PhonebookServers::fromEnvironment();
        if (!servers.hasLdap() || !servers.hasPostgres())
            QSKIP("no LDAP or PostgreSQL service (scripts/services)");
        const QString folder = home->filePath("extern");
        QDir().mkpath(folder);
        {
            // The inner block ends the connection, so the file is complete and closed before the
            // program reads it.
            DbConnection customers("Kunden");
            customers.openFile(folder + "/Kunden.sqlite", false);
            customers.exec("CREATE TABLE Personen (Nachname TEXT, Telefon TEXT)");
            customers.exec("INSERT INTO Personen VALUES ('Lindner', '0221 5'), ('Adam', '089 1')");
        }
        DbConnection& programData = data->dm.DatabasePD();
        insertConnection(programData, "QVNLdap", servers.ldapConnection("Verzeichnis"));
        QVariantMap silent = servers.ldapConnection("Stumm");
        // Replaces the port in a copy of the working connection, so the two differ in name, port
        // and timeout alone. The short timeout keeps the test quick.
        silent.insert("Port", QString::number(servers.silentPort));
        silent.insert("Timeout", 1);
        insertConnection(programData, "QVNLdap", silent);
        // The query filters by itself through :SearchString: "0221" matches Lindner's 0221 5 and
        // leaves out Adam's 089 1. Attributes and AssignedFields belong together line by line, a
        // result column and the field it fills.
        insertConnection(programData, "QVNDbs",
                         {{"Aktiv", "T"},
                          {"ConnectionName", "Kunden-DB"},
                          {"Modus", "Local"},
                          {"Datenbankverzeichnis", folder},
                          {"SQL", "SELECT Nachname AS Name, Telefon AS Arbeit FROM Personen "
                                  "WHERE Telefon LIKE '%' || :SearchString || '%'"},
                          {"Attributes", "Name\nArbeit"},
                          {"AssignedFields", "Name\nArbeit"}});
        // This query has no placeholder, so its one row comes back for any search text.
        insertConnection(
            programData, "QVNDbs",
            servers.postgresConnection("Server", "SELECT 'Zentrale' AS Name, '0221 1' AS Arbeit"));
        data->dm.shutdown();

        QString out, err;
        // One failed source is enough for exit code 3, even though the output holds the hits of
        // all the others.
        QCOMPARE(quorvin({"--search", "0221"}, &out, &err), 3);
        QCOMPARE(err.count("gescheitert!"), 1);
        QVERIFY2(err.startsWith("quorvin: Verbindungsaufbau Stumm gescheitert!"), qPrintable(err));
        QStringList sources;
        for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
            const QString source = line.section('\t', 0, 0);
            // Only neighbouring lines of one source are merged. If the hits of two sources were
            // mixed, a name would appear twice and the comparison below would fail.
            if (sources.isEmpty() || sources.last() != source)
                sources << source;
        }
        QCOMPARE(sources,
                 (QStringList{"Kontakte", "CallLog", "Verzeichnis", "Kunden-DB", "Server"}));
        QVERIFY2(out.contains("Verzeichnis\tBerg\tAnna\t0221 4711\t0171 1234567"), qPrintable(out));
        QVERIFY(out.contains("Kunden-DB\tLindner\t\t0221 5"));
        QVERIFY(!out.contains("Adam"));
        QVERIFY(out.contains("Server\tZentrale\t\t0221 1"));
    }

    // A source that stays silent, answers too much or fails after a good connection is named
    // with its reason (exit 3), or what was left out of its hits is said (exit 0); the
    // directory beside it still prints, and nothing waits beyond the source's timeout.
    void hostileSourcesAreBoundedAndNamed_data() {
        using Behaviour = HostileDirectory::Behaviour;
        // The table decides which base connection is used, and row holds the settings laid over
        // it. The expected error texts stop before the end of the message, since they are only
        // searched for within it.
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("behaviour"); // -1: no hostile directory
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("valueBytes");
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("err");     // must be on the error output
        QTest::addColumn<int>("hostileHits"); // lines of the source "Feind" on the output
        const int silent = int(Behaviour::Silent);
        // With Implicit the TLS handshake comes first, so a server that accepts and says nothing
        // already stops the connecting, not the search.
        const QVariantMap ldaps{{"SSLStartMode", "Implicit"}, {"Timeout", 1}};
        QTest::newRow("LDAPS to a silent server")
            << "QVNLdap" << silent << 0 << 0 << ldaps << 3
            << "Verbindungsaufbau Feind gescheitert! (Zeitüberschreitung" << 0;
        QTest::newRow("automatic TLS on another port than 389, silent")
            << "QVNLdap" << silent << 0 << 0
            << QVariantMap{{"SSLStartMode", "Automatic"}, {"Timeout", 1}} << 3
            << "Verbindungsaufbau Feind gescheitert! (Zeitüberschreitung" << 0;
        QTest::newRow("StartTLS to a silent server")
            << "QVNLdap" << silent << 0 << 0
            << QVariantMap{{"SSLStartMode", "Explicit"}, {"Timeout", 1}} << 3
            << "Verbindungsaufbau Feind gescheitert! (Zeitüberschreitung" << 0;
        // Here the connection succeeds and the search is what stalls, so the message names the
        // search. A SearchTimeout of 0 must not mean waiting forever.
        QTest::newRow("search never answered")
            << "QVNLdap" << int(Behaviour::SearchNeverAnswered) << 0 << 0
            << QVariantMap{{"Timeout", 2}, {"SearchTimeout", 0}} << 3
            << "Suche in Feind gescheitert! (Zeitüberschreitung" << 0;
        // Too many entries are not a failure: 1000 of the 200000 are printed, the error output
        // says so, and the exit code stays 0.
        QTest::newRow("200000 entries")
            << "QVNLdap" << int(Behaviour::Entries) << 200000 << 0 << QVariantMap{{"Timeout", 10}}
            << 0 << "Hinweis: Feind: nur die ersten 1000 Einträge" << 1000;
        // A single answer of this size is refused as a whole, so unlike the row above it counts as
        // a failure and prints nothing.
        QTest::newRow("an attribute of 50 MB") << "QVNLdap" << int(Behaviour::Entries) << 1
                                               << 50'000'000 << QVariantMap{{"Timeout", 10}} << 3
                                               << "Suche in Feind gescheitert! (Eine Antwort" << 0;
        // Three entries with values of 100 bytes each: all three print shortened, and the hint
        // counts 3.
        QTest::newRow("names longer than their field")
            << "QVNLdap" << int(Behaviour::Entries) << 3 << 100 << QVariantMap{{"Timeout", 10}} << 0
            << "Hinweis: Feind: 3 zu lange Werte wurden gekürzt" << 3;
        // No hostile server from here: the working directory is asked with one bad setting, so the
        // reason comes from the search itself.
        QTest::newRow("wrong base DN")
            << "QVNLdap" << -1 << 0 << 0 << QVariantMap{{"DN", "ou=fehlt,dc=quorvin,dc=test"}} << 3
            << "Suche in Feind gescheitert! (No such object" << 0;
        QTest::newRow("broken filter")
            << "QVNLdap" << -1 << 0 << 0 << QVariantMap{{"CN", "(sn=:SearchString"}} << 3
            << "Suche in Feind gescheitert! (Bad search filter" << 0;
        QTest::newRow("PostgreSQL that accepts and stays silent")
            << "QVNDbs" << silent << 0 << 0 << QVariantMap{{"Modus", "Remote"}} << 3
            << "Verbindungsaufbau Feind gescheitert! (Zeitüberschreitung" << 0;
        QTest::newRow("SQL error of a database")
            << "QVNDbs" << -1 << 0 << 0 << QVariantMap{{"SQL", "SELECT Name FROM Fehlt"}} << 3
            << "Suche in Feind gescheitert! (SQL-Fehler: no such table: Fehlt" << 0;
        // SQLite reserves the names main and temp for its own schemas, so files with these names
        // cannot be attached under them. They must not keep Kunden.sqlite in the same folder from
        // being searched.
        QTest::newRow("temp.db and main.sqlite in the folder")
            << "QVNDbs" << -1 << 0 << 0 << QVariantMap{{"Datenbankverzeichnis", "mit-temp"}} << 0
            << "" << 1;
    }
    void hostileSourcesAreBoundedAndNamed() {
        QFETCH(QString, table);
        QFETCH(int, behaviour);
        QFETCH(int, entries);
        QFETCH(int, valueBytes);
        QFETCH(QVariantMap, row);
        QFETCH(int, exitCode);
        QFETCH(QString, err);
        QFETCH(int, hostileHits);
        const PhonebookServers servers = PhonebookServers::fromEnvironment();
        if (!servers.hasLdap())
            QSKIP("no LDAP service (scripts/services)");
        // Declared outside the condition because the server has to live until the program has
        // ended.
        std::unique_ptr<HostileDirectory> hostile;
        if (behaviour >= 0)
            hostile = std::make_unique<HostileDirectory>(HostileDirectory::Behaviour(behaviour),
                                                         entries, valueBytes);
        DbConnection& programData = data->dm.DatabasePD();
        // The working directory that every row of the data is searched beside; its hit is checked
        // at the end.
        insertConnection(programData, "QVNLdap", servers.ldapConnection("Verzeichnis"));
        QVariantMap values;
        if (table == "QVNLdap") {
            values = servers.ldapConnection("Feind");
        } else {
            const QString folder = home->filePath("extern");
            QDir().mkpath(folder + "/mit-temp");
            // The same table goes into every file. The subfolder is used only by the row that
            // names it.
            for (const QString& file : {"Kunden.sqlite", "mit-temp/Kunden.sqlite",
                                        "mit-temp/temp.db", "mit-temp/main.sqlite"}) {
                DbConnection customers("Kunden");
                customers.openFile(folder + '/' + file, false);
                customers.exec("CREATE TABLE Personen (Nachname TEXT)");
                customers.exec("INSERT INTO Personen VALUES ('Berger')");
            }
            values = {{"Aktiv", "T"},
                      {"ConnectionName", "Feind"},
                      {"Modus", "Local"},
                      {"Datenbankverzeichnis", folder},
                      {"SQL", "SELECT Nachname AS Name FROM Kunden.Personen"},
                      {"Attributes", "Name"},
                      {"AssignedFields", "Name"}};
            // The _data slot runs before init() has made the home folder, so it can give only a
            // relative name, which is completed here.
            if (row.contains("Datenbankverzeichnis"))
                row["Datenbankverzeichnis"] = folder + '/' + row["Datenbankverzeichnis"].toString();
        }
        // Applied before the row's own settings, which are inserted last and win over equal keys.
        if (hostile)
            values.insert({{"Host", "127.0.0.1"}, {"Port", QString::number(hostile->port())}});
        values.insert(row);
        insertConnection(programData, table, values);
        data->dm.shutdown();

        QString out, errText;
        QCOMPARE(quorvin({"--search", "Berg"}, &out, &errText), exitCode);
        // Shortened for the message only, as the output can run to thousands of lines.
        QVERIFY2(errText.contains(err), qPrintable(errText.left(2000)));
        QVERIFY2(out.contains("Verzeichnis\tBerg\tAnna"), qPrintable(out.left(2000)));
        // The first part misses a line at the very start of the output, where no line break
        // precedes it, so that one is added separately.
        QCOMPARE(out.count("\nFeind\t") + int(out.startsWith("Feind\t")), hostileHits);
        // The second field is the name. No line may exceed 32 characters there, which the names of
        // 100 bytes would do if left uncut.
        for (const QString& line : out.split('\n'))
            QVERIFY(line.section('\t', 1, 1).size() <= 32);
    }

    void withoutDatabaseItSaysSo() {
        data->dm.shutdown();
        // The folder goes after the shutdown, so no open database is pulled away.
        QDir(data->dm.DataDir).removeRecursively();
        QString out, err;
        QCOMPARE(quorvin({"--search", "meier"}, &out, &err), 2);
        QVERIFY2(err.contains("keine Datenbank"), qPrintable(err));
        // A search only reads: it must report the missing database and not create an empty one.
        QVERIFY(!QFile::exists(data->dm.DataDir + "/DbQVN.sqlite"));
    }

    // A failing source is named on the error output; the others still print.
    void failingSourceNamedOthersPrint() {
        // Runs within the test process, so the data store stays open here. The fake sources take
        // the place of real directories and databases.
        FakeConnectors outside(data->dm.Database());
        outside.ldap = {"LDAP Zentrale", "LDAP Filiale"};
        outside.dbs = {"Lager"};
        outside.failing = {"LDAP Zentrale"};
        QString out, err;
        QTextStream outStream(&out), errStream(&err);
        QCOMPARE(
            printPhonebookSearch(data->dm.Database(), "kaiser", &outside, outStream, errStream), 3);
        // Each fake answers with its own name and the search text as the number. The order is
        // stored contacts, directories, databases, and the failing directory leaves no line.
        QCOMPARE(out.split('\n', Qt::SkipEmptyParts),
                 (QStringList{"Outlook\tKaiser\t\t089 2\t\t\t\t",
                              "LDAP Filiale\tLDAP Filiale\t\tkaiser\t\t\t\t",
                              "Lager\tLager\t\tkaiser\t\t\t\t"}));
        QCOMPARE(err, QString("quorvin: Verbindungsaufbau LDAP Zentrale gescheitert! "
                              "(keine Verbindung)\n"));
    }
};

QTEST_MAIN(TstSearchCommand)
#include "tst_searchcommand.moc"

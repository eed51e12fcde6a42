/*
 * Runs searches over external databases at three levels: a DbsPhonebook used directly, the check
 * window, and the phonebook search over the stored connections. Connections are written as rows to
 * QVNDbs in the program data, and hits are read back from the phonebook table in the memory
 * database. init() sets up both, together with a folder of two SQLite files, before each test.
 * Hits add up in the phonebook table, so a test that searches twice creates the table anew in
 * between. Tests that need the PostgreSQL service skip themselves, or leave that part out, when it
 * is missing.
 */
#include "DataModuleFixture.h"
#include "FallingSilentProxy.h"
#include "HostileDirectory.h"
#include "KeepPicture.h"
#include "PhonebookServers.h"
#include "data/DbConnection.h"
#include "phonebooks/OutsidePhonebooks.h"
#include "phonebooks/PhonebookHits.h"
#include "phonebooks/extdb/DbsPhonebook.h"
#include "phonebooks/extdb/TDFDbsChk.h"

#include <QCoreApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QTest>
#include <QThread>

using namespace qvn;
using namespace qvn::test;

// The external database phonebook: SQLite files of a folder and the PostgreSQL service.
class TstDbsPhonebook : public QObject {
    Q_OBJECT

    PhonebookServers servers = PhonebookServers::fromEnvironment();
    // Replaced in init(), so no test sees the connections or hits of another. The databases below
    // are reached through it and cannot be used before init() has run.
    std::unique_ptr<DataModuleFixture> fixture;
    QString folder;

    DbConnection& programData() { return fixture->dm.DatabasePD(); }
    DbConnection& memory() { return fixture->dm.Memory(); }

    // Puts the search text between two wildcards, so "0221" becomes "%0221%" and matches anywhere
    // in the number. Intern is selected although settingsOf() does not map it, which lets the
    // tests see that such a column is ignored.
    static const char* personSql() {
        return "SELECT Nachname AS Name, Vorname, Telefon AS Arbeit, Intern FROM Personen\n"
               "WHERE Telefon LIKE '%' || :SearchString || '%' ORDER BY Nachname";
    }

    // Starts from a working local connection and replaces just the given fields, as inserting one
    // map into another overwrites equal keys. The settings are read back from the stored row, so
    // they pass through the table as in the program. The row stays there; some tests call this
    // only to add a connection.
    DbsSettings settingsOf(const QVariantMap& overrides) {
        QVariantMap values{{"Aktiv", "T"},
                           {"ConnectionName", "Kunden-DB"},
                           {"Modus", "Local"},
                           {"Datenbankverzeichnis", folder},
                           {"SQL", personSql()},
                           {"Attributes", "Name\nVorname\nArbeit"},
                           {"AssignedFields", "Name\nVorname\nArbeit"}};
        values.insert(overrides);
        const int id = insertConnection(programData(), "QVNDbs", values);
        QSqlQuery q = programData().select("SELECT * FROM QVNDbs WHERE ID = :ID", {{"ID", id}});
        // The record carries values only once the query stands on a row.
        q.next();
        return DbsSettings::fromRecord(q.record(), nullptr);
    }

    // Takes one search through connecting, searching, disconnecting and storing, and returns the
    // rows as "Source|Name|Vorname|Arbeit". If connecting fails, the list is empty and the reason
    // goes to failure, if the caller passed one. An empty asker means that nobody can be asked for
    // another log-in.
    QStringList search(const DbsSettings& s, const QString& text, QString* failure = nullptr,
                       DbsLogInAsker asker = {}) {
        DbsPhonebook dbs({}, std::move(asker));
        if (dbs.Connect(s) != 0) {
            if (failure)
                *failure = dbs.lastError();
            return {};
        }
        dbs.Search(s, text);
        dbs.Disconnect();
        PhonebookHits hits(memory());
        // The answer is still there after Disconnect(), so the connection need not stay open while
        // the hits are written. They are added to what the table already holds.
        DbsPhonebook::appendTo(hits, s, dbs.takeAnswer());
        return phonebookRows(memory(), "Source, Name, Vorname, Arbeit");
    }

    // Used for the test's own set-up connection; the searches get their log-in through the stored
    // settings instead.
    ServerLogin pgLogin() const {
        return {servers.pgHost, servers.pgPort,     "quorvin",
                servers.pgUser, servers.pgPassword, 1000};
    }

private Q_SLOTS:
    // The two files have different endings and one table each, Personen and Firmen, so a statement
    // on either shows whether its file was picked up. The folder must exist before SQLite can
    // create files in it.
    void init() {
        fixture = std::make_unique<DataModuleFixture>();
        QVERIFY(fixture->open());
        createPhonebookTable(memory());
        folder = fixture->dir.filePath("extern");
        QDir().mkpath(folder);
        DbConnection customers("Kunden");
        customers.openFile(folder + "/Kunden.sqlite", false);
        customers.exec("CREATE TABLE Personen (Nachname TEXT, Vorname TEXT, Telefon TEXT, "
                       "Intern TEXT)");
        customers.exec("INSERT INTO Personen VALUES ('Berg', 'Anna', '0221 4711', 'x'), "
                       "('Dorn', 'Carla', '089 5550', 'y')");
        DbConnection suppliers("Lieferanten");
        suppliers.openFile(folder + "/Lieferanten.db", false);
        suppliers.exec("CREATE TABLE Firmen (Firma TEXT, Tel TEXT)");
        suppliers.exec("INSERT INTO Firmen VALUES ('Kolb AG', '0221 123')");
    }

    // Each row gives a statement, the search text and the expected hits. A field that the
    // statement does not deliver stays empty, as in "Kunden-DB|Kolb AG||0221 123", where Vorname
    // is missing.
    void statementColumnsFillMappedFields_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("alias as last mapped column, unmapped column ignored")
            << personSql() << "0221" << QStringList{"Kunden-DB|Berg|Anna|0221 4711"};
        // This statement adds no wildcard of its own, so the search text brings it: "0221%" fits
        // "0221 123".
        QTest::newRow("tables of every file by their own name")
            << "SELECT Firma AS Name, Tel AS Arbeit FROM Firmen WHERE Tel LIKE :SearchString"
            << "0221%" << QStringList{"Kunden-DB|Kolb AG||0221 123"};
        // Lieferanten.db is addressed as Lieferanten, its name without the ending.
        QTest::newRow("file name qualifies a table")
            << "SELECT Firma AS Name FROM Lieferanten.Firmen"
            << "egal" << QStringList{"Kunden-DB|Kolb AG||"};
        // The search text has no place to go here, so both people are found although only Berg's
        // number contains it.
        QTest::newRow("statement without placeholder runs unchanged")
            << "SELECT Nachname AS Name FROM Personen"
            << "0221" << QStringList{"Kunden-DB|Berg||", "Kunden-DB|Dorn||"};
        // The statement puts the two invisible characters around the name itself; the hit must
        // come out as plain "Kolb AG".
        QTest::newRow("names without bidi override or zero-width space")
            << "SELECT char(8238) || Firma || char(8203) AS Name, Tel AS Arbeit FROM Firmen"
            << "egal" << QStringList{"Kunden-DB|Kolb AG||0221 123"};
        // No number contains this text, so nothing is found. Were it pasted between quotes into
        // the statement, its first quote would end the pattern at '%' and both people would match.
        QTest::newRow("text is a value, never SQL")
            << personSql() << "' OR '1'='1" << QStringList{};
    }
    void statementColumnsFillMappedFields() {
        QFETCH(QString, sql);
        QFETCH(QString, text);
        QFETCH(QStringList, rows);
        QCOMPARE(search(settingsOf({{"SQL", sql}}), text), rows);
    }

    // The result list would be empty in any case; what counts is the reason that connecting leaves
    // behind.
    void missingFolderIsReported() {
        QString why;
        search(settingsOf({{"Datenbankverzeichnis", folder + "/fehlt"}}), "0221", &why);
        QVERIFY2(why.contains("existiert nicht"), qPrintable(why));
    }

    void remoteDatabaseOnTheServer() {
        if (!servers.hasPostgres())
            QSKIP("no PostgreSQL service (QVN_PG_PORT)");
        DbConnection pg("Setup");
        pg.openServer(pgLogin());
        // The table is not dropped at the end, so one from an earlier run may still be on the
        // server.
        pg.exec("DROP TABLE IF EXISTS qvn_telefonbuch");
        pg.exec("CREATE TABLE qvn_telefonbuch (name TEXT, vorname TEXT, telefon TEXT)");
        pg.exec("INSERT INTO qvn_telefonbuch VALUES ('Eck', 'Emil', '0221 808'), "
                "('Fuchs', 'Frida', '040 1')");
        const QString sql = "SELECT name AS Name, vorname AS Vorname, telefon AS Arbeit\n"
                            "FROM qvn_telefonbuch WHERE telefon LIKE '%' || :SearchString || '%'";
        // PostgreSQL returns the unquoted aliases in lower case, yet they have to fill Name,
        // Vorname and Arbeit. Of the two rows only Eck's "0221 808" contains the search text.
        QCOMPARE(search(settingsOf(servers.postgresConnection("Server", sql)), "0221"),
                 QStringList{"Server|Eck|Emil|0221 808"});

        // a refused log-in asks once; the answer is used, a cancel ends with its message
        QVariantMap wrong = servers.postgresConnection("Server", sql);
        wrong["Passwort"] = "falsch";
        int asked = 0;
        // Without a new table the hit from the first search would be listed a second time.
        createPhonebookTable(memory());
        QCOMPARE(search(settingsOf(wrong), "0221", nullptr,
                        [&]() -> std::optional<DbsLogIn> {
                            ++asked;
                            return DbsLogIn{servers.pgUser, servers.pgPassword};
                        }),
                 QStringList{"Server|Eck|Emil|0221 808"});
        QCOMPARE(asked, 1);
        QString why;
        // An asker that returns no value stands for a cancelled log-in.
        search(settingsOf(wrong), "0221", &why, [] { return std::optional<DbsLogIn>(); });
        QCOMPARE(why, QString("Anmeldung verworfen!"));
    }

    // A server that falls silent once the connection is open (while the session is set up, or
    // while it runs the statement) is given up at the deadline: the worker ends and names the
    // timeout; its thread is not left waiting for ever.
    void serverFallingSilent_data() {
        QTest::addColumn<QByteArray>("trigger");
        QTest::addColumn<QString>("reason");
        QTest::newRow("setting up the session")
            << QByteArray("statement_timeout")
            << QString("Zeitüberschreitung: der Datenbankserver 127.0.0.1:");
        QTest::newRow("running the statement")
            << QByteArray("qvn-verstummt") << DbsPhonebook::queryTimeout();
    }
    void serverFallingSilent() {
        QFETCH(QByteArray, trigger);
        QFETCH(QString, reason);
        if (!servers.hasPostgres())
            QSKIP("no PostgreSQL service (QVN_PG_PORT)");
        FallingSilentProxy proxy(servers.pgHost, servers.pgPort, trigger);
        QVariantMap values = servers.postgresConnection("Server", "SELECT 'qvn-verstummt' AS Name, "
                                                                  ":SearchString AS Arbeit");
        values["Host"] = "127.0.0.1";
        values["Port"] = QString::number(proxy.serverPort());
        // Read before the worker starts, because a Qt SQL connection belongs to the thread that
        // opened it.
        const DbsSettings settings = settingsOf(values);
        // The worker writes to answer and reads abort by reference, so both must outlive it.
        std::optional<SourceAnswer> answer;
        SearchAbort abort;
        QThread* worker =
            QThread::create([&] { answer = DbsPhonebook::searchOnce(settings, "0221", abort); });
        worker->start();
        // Opening and querying each have their own limit; the wait allows for both in full and 5
        // seconds more. qWaitFor() keeps this thread's event loop running meanwhile.
        const int deadline = DbsPhonebook::OpenTimeoutMs + DbsPhonebook::QueryTimeoutMs;
        const bool ended =
            QTest::qWaitFor([worker] { return worker->isFinished(); }, deadline + 5000);
        QVERIFY(proxy.isSilent());
        if (!ended) {
            // the worker would hold the test's objects for ever: the process ends here
            qFatal("the worker still waits for the silent server");
        }
        // A QThread may be deleted only once it has finished, which the check above has made
        // certain. From here on answer can also be read without a lock.
        delete worker;
        QVERIFY(answer);
        QVERIFY2(answer->failure.startsWith(reason), qPrintable(answer->failure));
        // A search that was given up delivers no partial hits.
        QVERIFY(answer->hits.isEmpty());
    }

    // The phonebook search asks for the log-in on the GUI thread, between two attempts of the
    // worker; a cancel names the source with "Anmeldung verworfen!".
    void refusedLogInIsAskedOnTheGuiThread() {
        if (!servers.hasPostgres())
            QSKIP("no PostgreSQL service (QVN_PG_PORT)");
        QVariantMap wrong = servers.postgresConnection("Server", "SELECT 'Zentrale' AS Name");
        wrong["Passwort"] = "falsch";
        insertConnection(programData(), "QVNDbs", wrong);
        OutsidePhonebooks connectors(programData(), fixture->dm.Database(), memory(), nullptr);
        QList<bool> onGui;
        std::optional<DbsLogIn> answer = DbsLogIn{servers.pgUser, servers.pgPassword};
        // The lambda holds answer by reference, so resetting it further down turns the next reply
        // into a cancel.
        connectors.setLogInAsker([&] {
            onGui << (QThread::currentThread() == qApp->thread());
            return answer;
        });
        SearchRun run = searchOutside(connectors, "x");
        // Comparing the whole list checks two things at once: there was exactly one question, and
        // it came on the GUI thread.
        QCOMPARE(onGui, QList<bool>{true});
        QVERIFY(run.outcome.failures.isEmpty());
        QCOMPARE(phonebookRows(memory()), QStringList{"Server|Zentrale|"});

        answer.reset();
        createPhonebookTable(memory());
        run = searchOutside(connectors, "x");
        // One more question than before: the log-in given in the first run was not kept for the
        // second.
        QCOMPARE(onGui.size(), 2);
        QCOMPARE(run.outcome.failures.size(), 1);
        QCOMPARE(run.outcome.failures.first().reason, QString("Anmeldung verworfen!"));
        QVERIFY(phonebookRows(memory()).isEmpty());
    }

    // The check window connects on its worker; a refused log-in is asked on the GUI thread while
    // the worker waits, and its answer is used.
    void checkWindowAsksTheRefusedLogInOnTheGuiThread() {
        if (!servers.hasPostgres())
            QSKIP("no PostgreSQL service (QVN_PG_PORT)");
        QVariantMap wrong = servers.postgresConnection("Server", "SELECT 'Zentrale' AS Name");
        wrong["Passwort"] = "falsch";
        const DbsSettings settings = settingsOf(wrong);
        QList<bool> onGui;
        // The window gets its settings from a function rather than a fixed value; here it returns
        // a copy of the same wrong log-in whenever it is called.
        TDFDbsChk check(
            memory(), [settings] { return settings; },
            [&] {
                onGui << (QThread::currentThread() == qApp->thread());
                return std::optional<DbsLogIn>(DbsLogIn{servers.pgUser, servers.pgPassword});
            });
        check.show();
        check.ButConnect->click();
        // Checked straight after the click, so the click must not return before the question has
        // been answered and the connection stands.
        QCOMPARE(onGui, QList<bool>{true});
        QVERIFY(check.isConnected());
        QVERIFY2(check.DbsMemoResult->toPlainText().contains(" Session startup"),
                 qPrintable(check.DbsMemoResult->toPlainText()));
        check.ButDisconnect->click();
        QVERIFY(!check.isConnected());
    }

    // While the check window is shown, the phonebook search asks only the connection it checks
    // (inactive here) and logs there, the count of the rows before the rows.
    void checkWindowNarrowsThePhonebookSearch() {
        // Called for the stored row alone: an active connection that would also find Berg if the
        // search were not narrowed.
        settingsOf({{"ConnectionName", "Lokal"}});
        const DbsSettings checked = settingsOf({{"ConnectionName", "Geprüft"}, {"Aktiv", "F"}});
        TDFDbsChk check(memory(), [checked] { return checked; });
        check.show();
        // The connectors are not told about the window; that it is shown has to be enough.
        OutsidePhonebooks connectors(programData(), fixture->dm.Database(), memory(), nullptr);
        QVERIFY(searchOutside(connectors, "0221").finished);
        QCOMPARE(phonebookRows(memory()), QStringList{"Geprüft|Berg|0221 4711"});
        // Log lines may still arrive after the search has finished, so this waits for the closing
        // one with the event loop running.
        QTRY_VERIFY(check.DbsMemoResult->toPlainText().contains(" Session shutdown"));
        const QString log = check.DbsMemoResult->toPlainText();
        QVERIFY2(log.contains(" Connection: Geprüft"), qPrintable(log));
        keepPicture(&check, "TDFDbsChk-Telefonbuchsuche");
        const qsizetype count = log.indexOf(" SearchResult: 1");
        // A missing row line gives -1 and fails the comparison too, so this checks both that the
        // row is logged and that the count stands before it.
        QVERIFY2(count >= 0 && count < log.indexOf(" Feld: Name Wert: Berg"), qPrintable(log));

        // With the window closed the stored connections count again: "Lokal" is found and the
        // inactive "Geprüft" is not.
        check.close();
        createPhonebookTable(memory());
        QVERIFY(searchOutside(connectors, "0221").finished);
        QCOMPARE(phonebookRows(memory()), QStringList{"Lokal|Berg|0221 4711"});
    }

    // Mixes a working connection, an inactive one and one whose server never answers, plus the
    // PostgreSQL service if there is one. "Aus" reads the same folder as "Lokal", so it would show
    // up as a second Berg if Aktiv were ignored.
    void searchOverAllActiveConnections() {
        settingsOf({{"ConnectionName", "Lokal"}});
        settingsOf({{"ConnectionName", "Aus"}, {"Aktiv", "F"}});
        HostileDirectory silent(HostileDirectory::Behaviour::Silent);
        settingsOf({{"ConnectionName", "Stumm"},
                    {"Modus", "Remote"},
                    {"Host", "127.0.0.1"},
                    {"Port", QString::number(silent.port())}});
        if (servers.hasPostgres())
            insertConnection(programData(), "QVNDbs",
                             servers.postgresConnection(
                                 "Server", "SELECT 'Zentrale' AS Name, '0221 1' AS Arbeit"));
        OutsidePhonebooks connectors(programData(), fixture->dm.Database(), memory(), nullptr);
        const SearchRun run = searchOutside(connectors, "0221");
        const PhonebookSourceFailures& failures = run.outcome.failures;
        // The silent server costs only its own hits: it is named as the single failure, and the
        // other sources still deliver theirs.
        QCOMPARE(failures.size(), 1);
        QCOMPARE(failures.first().source, QString("Stumm"));
        QVERIFY2(failures.first().reason.startsWith("Zeitüberschreitung"),
                 qPrintable(failures.first().reason));
        QStringList expected{"Lokal|Berg|0221 4711"};
        if (servers.hasPostgres())
            expected << "Server|Zentrale|0221 1";
        QCOMPARE(phonebookRows(memory()), expected);
    }
};

// Supplies main() with an application object, whose thread is the GUI thread that the log-in tests
// compare against. The moc include follows because the test class is defined in this source file.
QTEST_MAIN(TstDbsPhonebook)
#include "tst_dbsphonebook.moc"

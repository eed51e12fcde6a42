/*
 * Checks the connection class against a running PostgreSQL server whose address and account come
 * from environment variables. Without a host the whole suite is skipped. One test sends bound
 * values through a scratch table and reads them back; the two others expect a failed login to
 * throw Error and leave the connection closed.
 */
#include "QueryRows.h"
#include "base/Error.h"
#include "data/DbConnection.h"

#include <QTest>

using namespace qvn;
using qvn::test::firstColumn;

// The database-server mode against the PostgreSQL test service.
class TstServer : public QObject {
    Q_OBJECT

    static ServerLogin login() {
        // An unset port variable gives 0, as qEnvironmentVariableIntValue does for missing or
        // non-numeric text.
        return {
            qEnvironmentVariable("QVN_PG_HOST"),     qEnvironmentVariableIntValue("QVN_PG_PORT"),
            qEnvironmentVariable("QVN_PG_DATABASE"), qEnvironmentVariable("QVN_PG_USER"),
            qEnvironmentVariable("QVN_PG_PASSWORD"), 1000};
    }

private Q_SLOTS:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("QVN_PG_HOST"))
            QSKIP("no PostgreSQL service (QVN_PG_HOST)");
    }

    void statementsWithNamedParameters() {
        DbConnection db("Extern");
        db.openServer(login());
        QVERIFY(db.isOpen());
        QVERIFY(!db.isSqlite());
        db.exec("DROP TABLE IF EXISTS kunden; CREATE TABLE kunden (name VARCHAR(32), nr INTEGER)");
        // Both statements draw on one set of values, and the result adds up their rows: 1 + 1 = 2.
        QCOMPARE(db.exec("INSERT INTO kunden VALUES (:Name, :Nr); INSERT INTO kunden VALUES "
                         "(:Name || '2', :Nr + 1)",
                         {{"Name", "O'Brien; DROP TABLE kunden"}, {"Nr", 7}}),
                 2);
        QCOMPARE(firstColumn(db, "SELECT name || '|' || nr FROM kunden ORDER BY nr"),
                 (QStringList{"O'Brien; DROP TABLE kunden|7", "O'Brien; DROP TABLE kunden2|8"}));
    }

    void wrongPasswordIsRefused() {
        ServerLogin wrong = login();
        // Appending a character makes the password differ from the configured one, even when that
        // is empty.
        wrong.password += "x";
        DbConnection db("Extern");
        try {
            db.openServer(wrong);
            QFAIL("logged in with a wrong password");
        } catch (const Error& e) {
            QVERIFY2(e.message().contains("password"), qPrintable(e.message()));
        }
        QVERIFY(!db.isOpen());
    }

    void serverThatDoesNotAnswerFails() {
        ServerLogin nobody = login();
        nobody.port = 1; // nothing listens there
        DbConnection db("Extern");
        QVERIFY_THROWS_EXCEPTION(Error, db.openServer(nobody));
        QVERIFY(!db.isOpen());
    }
};

QTEST_GUILESS_MAIN(TstServer)
#include "tst_server.moc"

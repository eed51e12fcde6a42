/*
 * Reads the test services' addresses and accounts from environment variables and helps tests to
 * search them. ldapConnection() and postgresConnection() return maps from column to value, the
 * form insertConnection() writes to a table. createPhonebookTable() and phonebookRows() set up and
 * read the table for the hits, and searchOutside() runs the event loop until a search has ended or
 * its time is up.
 */
#include "PhonebookServers.h"

#include "data/DbConnection.h"
#include "data/SqlText.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

namespace qvn::test {

namespace {
QString env(const char* name) {
    return qEnvironmentVariable(name);
}
// Gives 0 for a variable that is unset or not a number, which the has...() checks on ports take as
// a service that isn't there.
int envInt(const char* name) {
    return qEnvironmentVariableIntValue(name);
}
} // namespace

PhonebookServers PhonebookServers::fromEnvironment() {
    PhonebookServers s;
    s.ldapHost = env("QVN_LDAP_HOST");
    s.ldapPort = envInt("QVN_LDAP_PORT");
    s.ldapsPort = envInt("QVN_LDAPS_PORT");
    s.ldapBase = env("QVN_LDAP_BASE");
    s.ldapCa = env("QVN_LDAP_CA");
    s.ldapUser = env("QVN_LDAP_USER");
    s.ldapPassword = env("QVN_LDAP_PASSWORD");
    s.socks5Port = envInt("QVN_SOCKS5_PORT");
    s.socks4Port = envInt("QVN_SOCKS4_PORT");
    s.httpProxyPort = envInt("QVN_HTTP_PROXY_PORT");
    s.proxyUser = env("QVN_PROXY_USER");
    s.proxyPassword = env("QVN_PROXY_PASSWORD");
    s.silentPort = envInt("QVN_SILENT_PORT");
    s.pgHost = env("QVN_PG_HOST");
    s.pgPort = envInt("QVN_PG_PORT");
    s.pgUser = env("QVN_PG_USER");
    s.pgPassword = env("QVN_PG_PASSWORD");
    s.cardDavUrl = env("QVN_CARDDAV_URL");
    s.cardDavUser = env("QVN_CARDDAV_USER");
    s.cardDavPassword = env("QVN_CARDDAV_PASSWORD");
    return s;
}

// Attributes and AssignedFields are matched by position, one entry per line: telephoneNumber and
// Arbeit are both third. An entry added to one list needs its partner at the same place in the
// other.
QVariantMap PhonebookServers::ldapConnection(const QString& name) const {
    return {{"Aktiv", 1},
            {"ConnectionName", name},
            {"Host", ldapHost},
            {"Port", QString::number(ldapPort)},
            {"Timeout", 5},
            {"DN", ldapBase},
            {"Attributes", "sn\ngivenName\ntelephoneNumber\nmobile\ntitle"},
            {"AssignedFields", "Name\nVorname\nArbeit\nMobil\nTitel"}};
}

QVariantMap PhonebookServers::postgresConnection(const QString& name, const QString& sql) const {
    return {{"Aktiv", "T"},
            {"ConnectionName", name},
            {"Modus", "Remote"},
            {"Host", pgHost},
            {"Port", QString::number(pgPort)},
            {"Username", pgUser},
            {"Passwort", pgPassword},
            {"SQL", sql},
            {"Attributes", "Name\nVorname\nArbeit"},
            {"AssignedFields", "Name\nVorname\nArbeit"}};
}

// Both lists grow in the same loop, so column and placeholder stay in step. The keys Host and Port
// give the placeholders ":Host,:Port", and exec() gets the same map to fill them. The table name
// goes into the statement unquoted, so it must be a plain identifier.
int insertConnection(DbConnection& programData, const QString& table, const QVariantMap& values) {
    QStringList columns, placeholders;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        columns << quoteIdentifier(it.key());
        placeholders << u':' + it.key();
    }
    programData.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(table, columns.join(u','), placeholders.join(u',')),
                     values);
    // The highest ID is the new row's as long as IDs rise with each insert and nobody else inserts
    // in between.
    return programData.scalar(QStringLiteral("SELECT max(ID) FROM ") + table).toInt();
}

void createPhonebookTable(DbConnection& memory) {
    // Dropping the table first makes a repeated call start empty again.
    memory.exec(QStringLiteral("DROP TABLE IF EXISTS Phonebook"));
    memory.exec(QStringLiteral("CREATE TABLE Phonebook (Source VARCHAR(20), Anrede VARCHAR(10), "
                               "Titel VARCHAR(10), Name VARCHAR(32), Vorname VARCHAR(32), "
                               "Arbeit VARCHAR(20), Mobil VARCHAR(20), Privat VARCHAR(20))"));
}

// The columns text goes into the query as it is, and the number of values follows from the result.
// A row with a, b and c becomes "a|b|c", and a NULL becomes an empty part.
QStringList phonebookRows(DbConnection& memory, const QString& columns) {
    QSqlQuery q = memory.select(QStringLiteral("SELECT %1 FROM Phonebook").arg(columns));
    QStringList rows;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << q.value(i).toString();
        rows << values.join(u'|');
    }
    // The query sets no order, so sorting is what lets tests compare the list as a whole.
    rows.sort();
    return rows;
}

} // namespace qvn::test

namespace qvn::test {

SearchRun searchOutside(PhonebookConnectors& connectors, const QString& text, int limitMs) {
    SearchRun run;
    QTimer ticker;
    // A free event loop gives about 20 ticks in a second. Timeouts missed while the loop is
    // blocked are not made up for, so a blocking search shows as a low count.
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++run.ticks; });
    ticker.start(50);
    PhonebookSearchReport report;
    report.finished = [&](const PhonebookSearchOutcome& outcome) {
        run.outcome = outcome;
        run.finished = true;
    };
    connectors.SearchOutsidePhonebooks(text, std::move(report));
    // Looked at only between two rounds of events, so a search that blocks the loop can run past
    // it.
    QDeadlineTimer limit(limitMs);
    while (!run.finished && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Must come before the return, because the finished callback refers to the local run. With
    // FakeConnectors this makes a queued answer drop out. After a timeout, run goes back with
    // finished still false.
    connectors.stopOutsideSearch();
    return run;
}

} // namespace qvn::test

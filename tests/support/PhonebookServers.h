#pragma once

#include "data/PhonebookConnectors.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace qvn {
class DbConnection;
}

namespace qvn::test {

// The peers scripts/services starts for the phonebook connectors, from the variables it
// exports: slapd (plain and StartTLS on one port, LDAPS on another, a test CA, a bind user),
// the SOCKS 5, SOCKS 4 and HTTP CONNECT proxies, a port that never answers, PostgreSQL and
// Radicale.
struct PhonebookServers {
    QString ldapHost;
    int ldapPort = 0;
    int ldapsPort = 0;
    QString ldapBase;
    QString ldapCa;
    QString ldapUser;
    QString ldapPassword;
    int socks5Port = 0;
    int socks4Port = 0;
    int httpProxyPort = 0;
    QString proxyUser;
    QString proxyPassword;
    int silentPort = 0;
    QString pgHost;
    int pgPort = 0;
    QString pgUser;
    QString pgPassword;
    QString cardDavUrl;
    QString cardDavUser;
    QString cardDavPassword;

    static PhonebookServers fromEnvironment();
    bool hasLdap() const { return ldapPort > 0; }
    bool hasProxies() const { return socks5Port > 0; }
    bool hasPostgres() const { return pgPort > 0; }
    bool hasCardDav() const { return !cardDavUrl.isEmpty(); }

    // An active QVNLdap row for the test directory: anonymous, below the base, mapping sn,
    // givenName, telephoneNumber, mobile and title to Name, Vorname, Arbeit, Mobil and Titel.
    QVariantMap ldapConnection(const QString& name) const;
    // An active QVNDbs row in remote mode on the PostgreSQL service (password in the row's
    // field, as an older version kept it; the settings form moves it to the credential store).
    QVariantMap postgresConnection(const QString& name, const QString& sql) const;
};

// Inserts a row into a connection table of `programData`; returns its ID.
int insertConnection(DbConnection& programData, const QString& table, const QVariantMap& values);
// Memory.Phonebook as the phonebook search leaves it before the outside phonebooks: empty.
void createPhonebookTable(DbConnection& memory);
// The rows of Memory.Phonebook, each the given columns joined with "|", sorted.
QStringList phonebookRows(DbConnection& memory,
                          const QString& columns = QStringLiteral("Source, Name, Arbeit"));

// What an outside search reported by its end, and how often a 50 ms timer of the event loop
// ran meanwhile (the GUI thread was free).
struct SearchRun {
    bool finished = false;
    PhonebookSearchOutcome outcome;
    int ticks = 0;
};
// Runs the outside search of `connectors` for `text` to its end, `limitMs` at most.
SearchRun searchOutside(PhonebookConnectors& connectors, const QString& text, int limitMs = 60000);

} // namespace qvn::test

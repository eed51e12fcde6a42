/*
 * Turns one database row into the settings of an LDAP connection. Small helpers read each column
 * as text, number, flag or password, and fromRecord assigns them field by field. An empty number
 * column falls back to a default, while an empty text column overwrites the default of the struct
 * with an empty string.
 */
#include "phonebooks/ldap/LdapSettings.h"

#include "base/Error.h"
#include "phonebooks/ConnectionSecrets.h"

#include <QSqlRecord>
#include <QVariant>

namespace qvn {

namespace {

QString text(const QSqlRecord& row, const char* field) {
    return row.value(QLatin1String(field)).toString();
}

// An integer field; empty means `dflt`.
int number(const QSqlRecord& row, const char* field, int dflt) {
    const QString t = text(row, field).trimmed();
    return t.isEmpty() ? dflt : toInteger(t);
}

// "T", "1" and "true" in any case mean yes; everything else, including an empty field, means no.
bool flag(const QSqlRecord& row, const char* field) {
    const QString t = text(row, field);
    return t == u"T" || t == u"1" || t.compare(u"true", Qt::CaseInsensitive) == 0;
}

// Passes the column's own text along with table, row ID and field name, which together identify
// the password.
QString secret(const QSqlRecord& row, ConnectionSecrets* secrets, int id, const char* field) {
    return ConnectionSecrets::secretOf(secrets, QStringLiteral("QVNLdap"), id, QLatin1String(field),
                                       text(row, field));
}

} // namespace

LdapSettings LdapSettings::fromRecord(const QSqlRecord& row, ConnectionSecrets* secrets) {
    LdapSettings s;
    // Must be read before the passwords, because secret() looks them up by this ID.
    s.id = row.value(QStringLiteral("ID")).toInt();
    s.active = flag(row, "Aktiv");
    s.connectionName = text(row, "ConnectionName");
    s.host = text(row, "Host").trimmed();
    s.localHost = text(row, "LocalHost").trimmed();
    // An empty port gives 389, while "636" gives 636.
    s.port = number(row, "Port", 389);
    s.username = text(row, "Username");
    s.password = secret(row, secrets, s.id, "Passwort");
    s.version = number(row, "Version", 3);
    s.timeoutSeconds = number(row, "Timeout", 60);
    s.authMechanism = text(row, "AuthMechanism");
    s.baseDn = text(row, "DN");
    // The column CN holds the whole search filter, not a common name.
    s.filter = text(row, "CN");
    s.configSettings = text(row, "Settings");
    s.searchScope = text(row, "SearchScope");
    s.searchTimeoutSeconds = number(row, "SearchTimeout", 10);
    s.searchLimit = number(row, "SearchLimit", 0);
    s.sslStartMode = text(row, "SSLStartMode");
    s.sslCertStore = text(row, "SSLCertStore");
    s.sslCertStorePassword = secret(row, secrets, s.id, "SSLCertStorePassword");
    s.sslCertStoreType = text(row, "SSLCertStoreType");
    s.sslCertSubject = text(row, "SSLCertSubject");
    s.sslNoVerify = flag(row, "SSLNichtPruefen");
    s.fwHost = text(row, "FwHost").trimmed();
    s.fwPort = number(row, "FwPort", 0);
    s.fwUsername = text(row, "FwUsername");
    s.fwPassword = secret(row, secrets, s.id, "FwPasswort");
    s.fwType = text(row, "FwTyp");
    s.mapping = FieldMapping::fromTexts(text(row, "Attributes"), text(row, "AssignedFields"));
    s.sql = text(row, "SQL");
    // Stricter than flag(): only the exact text "T" switches the SQL on.
    s.sqlActive = text(row, "SqlAktiv") == u"T";
    return s;
}

} // namespace qvn

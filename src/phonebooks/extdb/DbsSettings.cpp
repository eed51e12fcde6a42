/*
 * Turns one connection row into a plain value, so that its users work with typed fields instead of
 * column texts.
 */
#include "phonebooks/extdb/DbsSettings.h"

#include "base/Error.h"
#include "phonebooks/ConnectionSecrets.h"

#include <QSqlRecord>
#include <QVariant>

namespace qvn {

DbsSettings DbsSettings::fromRecord(const QSqlRecord& row, ConnectionSecrets* secrets) {
    const auto text = [&row](const char* field) {
        return row.value(QLatin1String(field)).toString();
    };
    DbsSettings s;
    s.id = row.value(QStringLiteral("ID")).toInt();
    s.active = text("Aktiv") == u"T";
    s.connectionName = text("ConnectionName");
    s.remote = text("Modus") == u"Remote";
    s.databaseFolder = text("Datenbankverzeichnis").trimmed();
    s.privateFolder = text("Privatverzeichnis").trimmed();
    s.host = text("Host").trimmed();
    const QString port = text("Port").trimmed();
    // A blank port means 5432: "" and "  " both give 5432, while "5433" goes through toInteger and
    // gives 5433.
    s.port = port.isEmpty() ? 5432 : toInteger(port);
    s.username = text("Username");
    // The ID takes part in this lookup, so it must already have been read from the row.
    s.password = ConnectionSecrets::secretOf(secrets, QStringLiteral("QVNDbs"), s.id,
                                             QStringLiteral("Passwort"), text("Passwort"));
    s.sql = text("SQL");
    s.mapping = FieldMapping::fromTexts(text("Attributes"), text("AssignedFields"));
    return s;
}

} // namespace qvn

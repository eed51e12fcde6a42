#pragma once

#include "phonebooks/FieldMapping.h"

#include <QString>

class QSqlRecord;

namespace qvn {

class ConnectionSecrets;

// One external database connection as its row of QVNDbs holds it, the password from the
// credential store. Local mode: the SQLite files of a folder; remote mode: a PostgreSQL server.
struct DbsSettings {
    int id = 0;
    bool active = false;
    QString connectionName;
    bool remote = false;
    QString databaseFolder;
    QString privateFolder;
    QString host;
    int port = 5432;
    QString username;
    QString password;
    QString sql;
    FieldMapping mapping;

    // The database every remote connection opens on its server.
    static QString remoteDatabaseName() { return QStringLiteral("quorvin"); }
    static DbsSettings fromRecord(const QSqlRecord& row, ConnectionSecrets* secrets);
};

} // namespace qvn

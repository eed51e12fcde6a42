#pragma once

#include "phonebooks/FieldMapping.h"

#include <QString>

class QSqlRecord;

namespace qvn {

class ConnectionSecrets;

// One LDAP connection as its row of QVNLdap holds it, passwords from the credential store.
struct LdapSettings {
    int id = 0;
    bool active = false;
    QString connectionName;
    QString host;
    QString localHost;
    int port = 389;
    QString username;
    QString password;
    int version = 3;
    int timeoutSeconds = 60;
    QString authMechanism = QStringLiteral("IamSimple");
    QString baseDn;
    QString filter = QStringLiteral("(|(sn=:SearchString*)(telephoneNumber=*:SearchString*))");
    QString configSettings;
    QString searchScope = QStringLiteral("ssWholeSubtree");
    int searchTimeoutSeconds = 10;
    int searchLimit = 0;
    QString sslStartMode = QStringLiteral("None");
    QString sslCertStore = QStringLiteral("MY");
    QString sslCertStorePassword;
    QString sslCertStoreType = QStringLiteral("User");
    QString sslCertSubject;
    // "Zertifikat nicht prüfen": accept the server's certificate unchecked (test servers).
    bool sslNoVerify = false;
    QString fwHost;
    int fwPort = 0;
    QString fwUsername;
    QString fwPassword;
    QString fwType;
    FieldMapping mapping;
    QString sql;
    bool sqlActive = false;

    // Reads a row of QVNLdap; numbers that are no numbers raise the conversion error the user
    // sees. Without `secrets` the passwords stay empty.
    static LdapSettings fromRecord(const QSqlRecord& row, ConnectionSecrets* secrets);
};

} // namespace qvn

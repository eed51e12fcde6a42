#pragma once

#include "phonebooks/FieldMapping.h"

#include <QString>

class QSqlRecord;

namespace qvn {

class ConnectionSecrets;

// One address-book import profile as its row of QVNOutlook holds it.
struct OutlookProfile {
    int id = 0;
    bool active = false;
    QString connectionName;
    QString username;
    QString password;
    int timeout = 30000;
    bool defaultFolder = true;
    QString folderId;
    int aktivierung = 1; // 0 ask after every start, 1 on the user's request
    int modusImport = 1; // 0 rebuild, 1 update and add
    FieldMapping mapping;

    static OutlookProfile fromRecord(const QSqlRecord& row, ConnectionSecrets* secrets);
};

} // namespace qvn

/*
 * Turns a row of QVNOutlook into an OutlookProfile, taking the password through ConnectionSecrets
 * and replacing a NULL timeout by a default.
 */
#include "phonebooks/addressbook/OutlookProfile.h"

#include "phonebooks/ConnectionSecrets.h"

#include <QSqlRecord>
#include <QVariant>

namespace qvn {

OutlookProfile OutlookProfile::fromRecord(const QSqlRecord& row, ConnectionSecrets* secrets) {
    const auto text = [&row](const char* field) {
        return row.value(QLatin1String(field)).toString();
    };
    OutlookProfile p;
    p.id = row.value(QStringLiteral("ID")).toInt();
    p.active = text("Aktiv") == u"T";
    p.connectionName = text("ConnectionName");
    p.username = text("Username");
    p.password = ConnectionSecrets::secretOf(secrets, QStringLiteral("QVNOutlook"), p.id,
                                             QStringLiteral("Passwort"), text("Passwort"));
    // Only NULL gives 30000; a stored 0 stays 0.
    p.timeout = row.value(QStringLiteral("Timeout")).isNull()
                    ? 30000
                    : row.value(QStringLiteral("Timeout")).toInt();
    // Only F switches it off, so NULL or an empty text means the default folder. Aktiv above works
    // the other way round: anything but T is inactive.
    p.defaultFolder = text("DefaultFolder") != u"F";
    p.folderId = text("FolderID").trimmed();
    p.aktivierung = row.value(QStringLiteral("Aktivierung")).toInt();
    p.modusImport = row.value(QStringLiteral("ModusImport")).toInt();
    p.mapping = FieldMapping::fromTexts(text("Attributes"), text("AssignedFields"));
    return p;
}

} // namespace qvn

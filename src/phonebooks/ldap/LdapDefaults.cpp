/*
 * Builds the SQL text that strips an external-line prefix from phonebook hits. One UPDATE rewrites
 * three number columns with the same CASE expression, limited to the rows of one connection.
 */
#include "phonebooks/ldap/LdapDefaults.h"

#include "data/SqlText.h"

#include <QStringList>

namespace qvn::ldapdefaults {

// The name is cut before it is quoted, so the cut cannot remove the closing quote.
QString mitelMiVoice400(const QString& connectionName) {
    const auto strip = [](const char* field) {
        const QString f = QLatin1String(field);
        return QStringLiteral("%1 = CASE WHEN instr(%1, '0-') > 0 THEN substr(%1, 3) ELSE %1 END")
            .arg(f);
    };
    return QStringList{QStringLiteral("UPDATE Phonebook"), QStringLiteral("SET"),
                       strip("Arbeit") + u',', strip("Mobil") + u',', strip("Privat"),
                       // hits carry at most 20 characters of the name
                       QStringLiteral("WHERE Source = ") + quoteText(connectionName.left(20))}
        .join(u'\n');
}

} // namespace qvn::ldapdefaults

#pragma once

#include "phonebooks/ConnectionSecrets.h"

#include <QStringList>

namespace qvn {

// The fields of each connection table whose values live in the credential store.
inline QStringList passwordFieldsOf(const QString& table) {
    if (table == u"QVNLdap")
        return {QStringLiteral("Passwort"), QStringLiteral("SSLCertStorePassword"),
                QStringLiteral("FwPasswort")};
    return {QStringLiteral("Passwort")};
}

// Removes the stored passwords of a deleted connection row.
inline void forgetPasswords(ConnectionSecrets* secrets, const QString& table, int id) {
    if (!secrets)
        return;
    for (const QString& field : passwordFieldsOf(table))
        secrets->write(ConnectionSecrets::keyOf(table, id, field), QString());
}

} // namespace qvn

/*
 * Keeps secrets in m_store under "Phonebook/" plus the key; both methods must use the same prefix.
 */
#include "app/CredentialSecrets.h"

#include "app/CredentialStore.h"

namespace qvn {

void CredentialSecrets::write(const QString& key, const QString& secret) {
    m_store.write(QStringLiteral("Phonebook/") + key, secret);
}

std::optional<QString> CredentialSecrets::read(const QString& key) {
    return m_store.read(QStringLiteral("Phonebook/") + key);
}

} // namespace qvn

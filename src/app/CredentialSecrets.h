#pragma once

#include "phonebooks/ConnectionSecrets.h"

namespace qvn {

class CredentialStore;

// The phonebook connections' passwords in the program's credential store.
class CredentialSecrets : public ConnectionSecrets {
public:
    explicit CredentialSecrets(CredentialStore& store)
        : m_store(store) {}
    void write(const QString& key, const QString& secret) override;
    std::optional<QString> read(const QString& key) override;

private:
    CredentialStore& m_store;
};

} // namespace qvn

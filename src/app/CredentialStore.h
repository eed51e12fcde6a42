#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <optional>

namespace qvn {

// Where passwords of the settings live instead of the settings files.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // Stores `secret` under `key`; an empty secret removes the entry.
    virtual void write(const QString& key, const QString& secret) = 0;
    virtual std::optional<QString> read(const QString& key) = 0;
};

// Keeps secrets for the run only.
class MemoryCredentialStore : public CredentialStore {
public:
    void write(const QString& key, const QString& secret) override;
    std::optional<QString> read(const QString& key) override;

private:
    QHash<QString, QString> secrets;
};

// The desktop's credential store (Secret Service, KWallet) through QtKeychain. Where none is
// available, secrets are kept in memory for the run and the user is told once.
class KeychainCredentialStore : public CredentialStore {
public:
    void write(const QString& key, const QString& secret) override;
    std::optional<QString> read(const QString& key) override;

private:
    void fallBack();

    MemoryCredentialStore memory;
    bool unavailable = false;
};

} // namespace qvn

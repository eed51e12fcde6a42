#pragma once

#include "phonebooks/ConnectionSecrets.h"

#include <QHash>

namespace qvn::test {

// Passwords kept for the test's run, as the credential store keeps them.
struct MemorySecrets : ConnectionSecrets {
    QHash<QString, QString> stored;
    void write(const QString& key, const QString& secret) override {
        if (secret.isEmpty())
            stored.remove(key);
        else
            stored.insert(key, secret);
    }
    std::optional<QString> read(const QString& key) override {
        return stored.contains(key) ? std::optional<QString>(stored.value(key)) : std::nullopt;
    }
};

} // namespace qvn::test

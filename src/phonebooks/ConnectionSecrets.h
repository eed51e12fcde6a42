#pragma once

#include <QString>
#include <optional>

namespace qvn {

// Where the passwords of the phonebook connections live instead of their tables: the program
// hands in the desktop's credential store. Keys name the table, the row's ID and the field
// ("QVNLdap/3/Passwort").
class ConnectionSecrets {
public:
    virtual ~ConnectionSecrets() = default;
    // Stores `secret`; an empty one removes the entry.
    virtual void write(const QString& key, const QString& secret) = 0;
    virtual std::optional<QString> read(const QString& key) = 0;

    static QString keyOf(const QString& table, int id, const QString& field) {
        return table + u'/' + QString::number(id) + u'/' + field;
    }
    // The password of a connection: from the store, else what an older version left in the
    // table's field (the settings forms move it into the store when they save the row).
    static QString secretOf(ConnectionSecrets* secrets, const QString& table, int id,
                            const QString& field, const QString& tableValue) {
        if (secrets)
            if (std::optional<QString> stored = secrets->read(keyOf(table, id, field)))
                return *stored;
        return tableValue;
    }
};

} // namespace qvn

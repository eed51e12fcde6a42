#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace qvn {

class DbConnection;

// The memory table Memory.Phonebook as the connectors fill it: one row per hit, `Source` the
// connection's name. The phonebook search creates the table; while it does not exist, hits
// are not kept.
class PhonebookHits {
public:
    // `memory` is a connection to the shared in-memory database itself.
    explicit PhonebookHits(DbConnection& memory);

    // The fields a mapping may name, in the table's order.
    static const QStringList& fieldNames();

    bool exists() const;
    // Appends a hit; values of names that are no field of the table are ignored. Returns false
    // when the table does not exist.
    bool append(const QString& source, const QMap<QString, QString>& values);
    // Runs a connection's post-processing statements on the memory database; returns the
    // number of changed rows.
    int runPostProcessing(const QString& sql);

private:
    DbConnection& m_memory;
};

} // namespace qvn

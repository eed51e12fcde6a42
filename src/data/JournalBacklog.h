#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

namespace qvn {

// The journal writes of this run that could not be stored yet (the journal is locked by
// another program, read-only, not open), kept in their order with the values they were made
// with, the call's own times included; and the calls this run made a row for, stored or kept,
// so that an update of a kept call counts as changing its row.
class JournalBacklog {
public:
    struct Write {
        QString sql;
        QVariantMap params;
    };

    void keep(const QString& sql, const QVariantMap& params) { m_writes.append({sql, params}); }
    bool isEmpty() const { return m_writes.isEmpty(); }
    qsizetype size() const { return m_writes.size(); }
    const Write& oldest() const { return m_writes.first(); }
    void dropOldest() { m_writes.removeFirst(); }

    void noteCall(int callId, int handle) { m_calls.insert(key(callId, handle)); }
    bool hasCall(int callId, int handle) const { return m_calls.contains(key(callId, handle)); }

private:
    static quint64 key(int callId, int handle) {
        return (quint64(quint32(callId)) << 32) | quint32(handle);
    }

    QList<Write> m_writes;
    QSet<quint64> m_calls;
};

} // namespace qvn

#pragma once

#include <QDateTime>
#include <QString>

namespace qvn {

// Where a journal row stands in the call list's order (Zeitpunkt descending, then the row
// number descending). Null before the first row.
struct RowKey {
    QString zeitpunkt; // stored text
    qint64 rowid = 0;
    bool isNull() const { return zeitpunkt.isNull(); }
    bool operator==(const RowKey&) const = default;
};

// One journal row as the call list shows it.
struct CallRecord {
    RowKey key;
    QString richtung;
    QString callerId;
    QString calledId;
    QString rufnummer;
    QString name;
    QString connect; // stored text, empty while never connected
    QString dauer;
    int kid = 0;
    QString notiz; // empty: no note
    qint64 dauerSek = 0;
    int callId = 0;
    int handle = 0;
};

} // namespace qvn

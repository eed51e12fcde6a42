#pragma once

#include "callwindow/calllist/CallRecord.h"

#include <QList>
#include <optional>

namespace qvn {

class CallListFilter;
class DbConnection;

// The call list's reads of the journal: only ever a window of rows, found through the index
// on Zeitpunkt. A range is [from, to) of stored Zeitpunkt texts; an empty bound is open.
namespace calllistsql {

struct Range {
    QString from;
    QString to;
};

// Zeitpunkt of the newest row of the filter older than `before` (any row when empty).
std::optional<QString> newestBefore(DbConnection& db, const CallListFilter& filter,
                                    const QString& before);
// Up to `limit` rows of the range that come after `after` in the list's order.
QList<CallRecord> window(DbConnection& db, const CallListFilter& filter, const Range& range,
                         const RowKey& after, int limit);
// Whether the row `key` passes the filter.
bool passes(DbConnection& db, const CallListFilter& filter, const RowKey& key);
// How many rows of the range come before the row `key`.
int rowsBefore(DbConnection& db, const CallListFilter& filter, const Range& range,
               const RowKey& key);

} // namespace calllistsql

} // namespace qvn

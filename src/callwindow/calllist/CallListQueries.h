#pragma once

#include "callwindow/calllist/CallListFilter.h"
#include "callwindow/calllist/CallRecord.h"
#include "callwindow/calllist/DateGroups.h"

#include <QList>
#include <optional>

namespace qvn {

class DbConnection;

// The call list's reads of the journal: only ever a window of rows, found through the index
// on Zeitpunkt, or for a typed text that few rows hold, through the journal's search index.
// A range is [from, to) of stored Zeitpunkt texts; an empty bound is open.
namespace calllistsql {

struct Range {
    QString from;
    QString to;
};

// The rows of the date group `def`.
Range rangeOf(const QList<DateGroup>& defs, int def);

// The filter and how its rows are found.
struct Selection {
    CallListFilter filter;
    // the search index names the candidate rows (the filter's text is rare in the journal)
    bool indexed = false;
    bool operator==(const Selection&) const = default;
};

// Whether a search index serves the filter: a typed text it can look for, found in fewer rows
// than a read along Zeitpunkt would pass before it has filled a window.
Selection plan(DbConnection& db, const CallListFilter& filter);

// Zeitpunkt of the newest row of the filter older than `before` (any row when empty).
std::optional<QString> newestBefore(DbConnection& db, const Selection& selection,
                                    const QString& before);
// Where a window of rows starts in the list's order.
struct WindowStart {
    RowKey key; // after this row, or at it with `atKey`; null: at the range's start
    bool atKey = false;
    int skip = 0; // rows of the range passed first, when no key is known
};
// Up to `limit` rows of the range from `start` on, in the list's order.
QList<CallRecord> window(DbConnection& db, const Selection& selection, const Range& range,
                         const WindowStart& start, int limit);

// The rows of a range and the sum of their durations in seconds.
struct Totals {
    int rows = 0;
    qint64 dauerSek = 0;
};
Totals totals(DbConnection& db, const Selection& selection, const Range& range);
// Whether the row `key` passes the filter.
bool passes(DbConnection& db, const Selection& selection, const RowKey& key);
// How many rows of the range come before the row `key`.
int rowsBefore(DbConnection& db, const Selection& selection, const Range& range, const RowKey& key);

} // namespace calllistsql

} // namespace qvn

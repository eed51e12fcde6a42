#pragma once

#include "callwindow/calllist/CallListQueries.h"
#include "callwindow/calllist/DateGroups.h"

#include <QList>

namespace qvn {

// What the call list shows first for a filter: its groups and the first rows of the newest.
struct CallListFirstScreen {
    calllistsql::Selection selection;
    QList<DateGroup> defs; // the date groups of the day it was read
    QList<int> groups;     // index into `defs` of each group holding rows, newest first
    // up to `rows` + 1 rows of the first group: the one more tells whether the group goes on
    QList<CallRecord> firstRows;

    // Reads it for the filter, `rows` rows of the first group.
    static CallListFirstScreen read(DbConnection& db, const CallListFilter& filter,
                                    const QDate& today, int rows);
};

} // namespace qvn

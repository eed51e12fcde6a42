/*
 * Finds the groups that hold calls by asking for one newest row per group and then jumping to that
 * group's start, and reads the first rows of the newest group.
 */
#include "callwindow/calllist/CallListFirstScreen.h"

namespace qvn {

CallListFirstScreen CallListFirstScreen::read(DbConnection& db, const CallListFilter& filter,
                                              const QDate& today, int rows) {
    CallListFirstScreen screen;
    screen.selection = calllistsql::plan(db, filter);
    screen.defs = dateGroups(today);
    // each group's newest row names the group; the next group starts older than its start
    QString before;
    do {
        const std::optional<QString> newest =
            calllistsql::newestBefore(db, screen.selection, before);
        if (!newest)
            break;
        const int def = dateGroupOf(screen.defs, *newest);
        screen.groups << def;
        // An empty start marks a group without a lower limit, so nothing older can follow and the
        // loop ends.
        before = screen.defs[def].from;
    } while (!before.isEmpty());
    if (!screen.groups.isEmpty())
        screen.firstRows = calllistsql::window(
            db, screen.selection, calllistsql::rangeOf(screen.defs, screen.groups.first()), {},
            rows + 1);
    return screen;
}

} // namespace qvn

#pragma once

#include <QString>

namespace qvn {

class DbConnection;

// The contacts list's order as a stored column: "Sortname" holds the name and first name folded
// to the German order (germanFoldSql) and kept by triggers, so the list and its typed jump read
// along a plain index instead of computing the order for every row. Like the reversed number
// keys it uses SQLite's own functions only: every writer (the dialog, an import, a phonebook
// refresh, the stock sqlite3 tool) keeps it right.
namespace contactsortkey {

// The stored column, and the index of the list's groups (origin, then the key).
QString column();
// A condition on the list's rows: the name begins with the text bound to `:param`, in the
// German order's sense ("oz" finds "Özdemir"), as a range on the key.
QString nameBeginsWith(const QString& param);
// Creates the triggers and the index when missing and, when the triggers were missing (a new
// column, a rebuilt table, rows written by an older version), fills every key that is out of
// date. With the triggers in place it reads no row. Idempotent.
void ensure(DbConnection& db);

} // namespace contactsortkey

} // namespace qvn

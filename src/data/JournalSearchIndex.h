#pragma once

#include <QString>

namespace qvn {

class DbConnection;

// A trigram index (FTS5) of the journal's numbers and names, so a typed text that occurs in few
// rows finds them without reading the whole journal. Triggers on CallLog keep it current; they
// use only SQLite's own functions, so rows written with any SQLite tool are indexed as well.
// The index only narrows the search: the call list still applies its own condition to the rows
// it finds.
namespace journalsearch {

// The index table; its rowid is the CallLog row's.
QString tableName();
// Creates the index and its triggers when one of them is missing (a rebuilt CallLog loses its
// triggers), filled from the journal's rows.
void ensure(DbConnection& db);
// The index's MATCH expression for the typed text: rows whose numbers or name hold it in any
// letter case. Empty when the index cannot narrow the search: fewer than three characters
// (one trigram), or LIKE's wildcards, which the index would read as plain characters.
QString matchExpression(const QString& typed);

} // namespace journalsearch

} // namespace qvn

#pragma once

#include <QString>

namespace qvn {

// Names in the order a German reader looks them up: an umlaut with its base letter (Özdemir
// among the O's), "ß" as "ss", accents dropped, letter case ignored. The order is an SQL
// expression of SQLite's own replace() and NOCASE only, so the stock sqlite3 tool reads the
// same order. It is computed for every row it sorts: meant for small lists (the hits of a
// search), not for a table read in windows along an index.
QString germanOrderSql(const QString& column);
// The letters' fold alone, without the case: for a stored key kept by triggers
// (ContactSortKey), which sorts along a plain index.
QString germanFoldSql(const QString& column);

} // namespace qvn

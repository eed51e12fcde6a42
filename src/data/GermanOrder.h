#pragma once

#include <QString>

namespace qvn {

// Names in the order a German reader looks them up: an umlaut with its base letter (Özdemir
// among the O's), "ß" as "ss", accents dropped, letter case ignored. The order is an SQL
// expression of SQLite's own replace() and NOCASE only, so an index may hold it and the stock
// sqlite3 tool can check that index.
QString germanOrderSql(const QString& column);

} // namespace qvn

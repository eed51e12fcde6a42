#pragma once

#include <QString>
#include <QStringList>

namespace qvn {

class DbConnection;

// The contacts' number keys (ArbeitK, MobilK, PrivatK) reversed, for the incoming-call lookup by
// the end of a number: a key that ends with the digits looked up is a reversed key that starts
// with them, a range on a plain index. The reversed keys are stored columns that triggers keep
// current with SQLite's own functions only, so every writer (the save rule, the recomputation,
// an import, any SQLite tool) keeps them right and the database stays usable with the stock
// sqlite3 tool (integrity check, VACUUM, writes to Kontakte).
namespace reversedkeys {

// The key columns and the stored column of each key (ArbeitK: ArbeitKRev).
const QStringList& keyColumns();
QString columnOf(const QString& key);

// Removes the index of earlier versions that was built on a function only this program
// registers. Runs before anything rebuilds the table, which would carry the index over.
void dropFunctionIndexes(DbConnection& db);
// Creates the triggers and indexes when missing and, for a key whose triggers were missing
// (a new column, a rebuilt table, rows written by an older version), fills every reversed key
// that is out of date. With the triggers in place it reads no row. Idempotent.
void ensure(DbConnection& db);

} // namespace reversedkeys

} // namespace qvn

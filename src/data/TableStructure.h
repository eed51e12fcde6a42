#pragma once

#include "data/DbConnection.h"
#include "data/FieldDef.h"

#include <QMap>
#include <optional>

// Structure operations on the tables of an SQLite database. A change of a field's position,
// size, default or name rebuilds the table inside one exclusive transaction, so a failure leaves
// the old table as it was.
namespace qvn::structure {

bool tableExists(DbConnection& db, const QString& table);
// The fields in their order.
QList<FieldDef> fields(DbConnection& db, const QString& table);
std::optional<FieldDef> findField(DbConnection& db, const QString& table, const QString& field);
bool hasIndex(DbConnection& db, const QString& table, const QString& indexName);

// Creates the table with its indexes and appends its initial rows.
void createTable(DbConnection& db, const TableDef& def);
void addIndex(DbConnection& db, const QString& table, const IndexDef& index);
// Inserts the field at `position` (0 = first; past the end = last); rows get NULL.
void addField(DbConnection& db, const QString& table, const FieldDef& field, int position);
// Gives the field `fieldName` the size, default and name of `changed`; texts longer than a
// smaller size are cut.
void changeField(DbConnection& db, const QString& table, const QString& fieldName,
                 const FieldDef& changed);
void renameTable(DbConnection& db, const QString& from, const QString& to);
void emptyTable(DbConnection& db, const QString& table);
void dropTable(DbConnection& db, const QString& table);
// Appends a row from values in field order; auto-increment fields take no value.
void appendRecord(DbConnection& db, const QString& table, const QVariantList& values);

} // namespace qvn::structure

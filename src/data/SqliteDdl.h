#pragma once

#include "data/FieldDef.h"

#include <QStringList>

// How table definitions are written as SQLite DDL and read back from the catalog.
namespace qvn::sqlite {

QString declaredType(const FieldDef& field);
// The DEFAULT clause's value, empty when the field has no default.
QString defaultLiteral(const FieldDef& field);
QString columnDefinition(const FieldDef& field);
QString createTableSql(const QString& table, const QList<FieldDef>& fields);

// Index names are global in an SQLite file while the tables' index names repeat between
// tables: the stored name carries the table's name.
QString physicalIndexName(const QString& table, const QString& indexName);
QString createIndexSql(const QString& table, const IndexDef& index);

// String sizes are kept by cutting too long texts right after they are written.
QStringList sizeCutTriggersSql(const QString& table, const QList<FieldDef>& fields);
QStringList dropSizeCutTriggersSql(const QString& table);

// A field as the catalog reports it (PRAGMA table_info) plus the table's CREATE text, which
// holds the minimum values.
FieldDef fieldFromColumn(const QString& name, const QString& declared, const QString& dflt,
                         bool primaryKey, const QString& tableSql);

} // namespace qvn::sqlite

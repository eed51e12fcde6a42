#pragma once

#include "data/FieldDef.h"

#include <QStringList>

// The tables of the program's databases as a new table is created: fields in order, indexes
// and initial rows.
namespace qvn::schema {

TableDef callLog();
TableDef kontakte();
TableDef qvnTether();
TableDef qvnAlarme();
TableDef alarmLog();
TableDef qvnLdap();
TableDef qvnOutlook();
TableDef qvnDbs();
TableDef lumisig();
TableDef qvnZieltasten();

// Tables of "DbQVN" and of "DbProgramData", in the order the preparation handles them.
QList<TableDef> dataTables();
QList<TableDef> programDataTables();

// The SQL text of a contact's phonebook source: "Kontakte" for one entered by hand, the first
// 20 characters of its origin for one copied from another phonebook.
QString kontakteSourceSql();

// Indexes the journal operations and the contact lookup need to stay fast on large tables
// (call key, rows waiting for their duration, exact contact numbers). Idempotent.
QStringList supportIndexesSql(const QString& table);

} // namespace qvn::schema

/*
 * Holds a table's edits in memory until submitAll(), which passes each changed row to the insert,
 * update or delete override here. Inserts and updates go through beforePost first and
 * inStorageForm() last, so the rule sees values before conversion.
 */
#include "data/LiveTable.h"

#include "data/DbConnection.h"

#include <QSqlRecord>

namespace qvn {

namespace {

QSqlRecord inStorageForm(QSqlRecord record) {
    // Only fields flagged as generated go into the SQL statement, so the others stay unconverted.
    for (int i = 0; i < record.count(); ++i)
        if (record.isGenerated(i))
            record.setValue(i, toDbValue(record.value(i)));
    return record;
}

} // namespace

LiveTable::LiveTable(const QString& table, const QSqlDatabase& db, QObject* parent)
    : QSqlTableModel(parent, db) {
    setTable(table);
    setEditStrategy(QSqlTableModel::OnManualSubmit);
}

bool LiveTable::select() {
    if (!QSqlTableModel::select())
        return false;
    while (canFetchMore())
        fetchMore();
    return true;
}

bool LiveTable::insertRowIntoTable(const QSqlRecord& values) {
    QSqlRecord row = values;
    // True without a write counts as success; false would make submitAll() stop and report an
    // error.
    if (beforePost && !beforePost(row))
        return true;
    return QSqlTableModel::insertRowIntoTable(inStorageForm(row));
}

bool LiveTable::updateRowInTable(int row, const QSqlRecord& values) {
    QSqlRecord changes = values;
    if (beforePost) {
        const QSqlRecord pending = record(row);
        QSqlRecord full = pending;
        if (!beforePost(full))
            return true;
        // fields the rule set are written along with the user's changes
        for (int i = 0; i < full.count(); ++i) {
            if (full.value(i) == pending.value(i))
                continue;
            // A field the user left alone has no generated flag here; unless it is set, the UPDATE
            // omits the rule's value.
            changes.setValue(full.fieldName(i), full.value(i));
            changes.setGenerated(full.fieldName(i), true);
        }
    }
    return QSqlTableModel::updateRowInTable(row, inStorageForm(changes));
}

bool LiveTable::deleteRowFromTable(int row) {
    if (!QSqlTableModel::deleteRowFromTable(row))
        return false;
    if (afterDelete)
        afterDelete();
    return true;
}

} // namespace qvn

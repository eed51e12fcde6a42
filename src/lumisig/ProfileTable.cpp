/*
 * Holds the table's rows in memory and writes changes back one row at a time. read() loads the
 * rows, m_cursor picks the current one (-1 for none), and setValue() collects changes in m_edit,
 * which value() lays over that row until post() stores them or cancel() drops them. Moving,
 * locating and appending post a pending edit first, while refresh() and remove() drop it. A failed
 * query is thrown as std::runtime_error by exec().
 */
#include "lumisig/ProfileTable.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <stdexcept>

namespace lumisig {

namespace {
const QString Table = QStringLiteral("Lumisig");
// Written on every line-state change: the light must always be able to go dark.
const QString OffProfile = QStringLiteral("BL_OFF");
// defaults() picks these by index (0 colour, 1 and 2 times, 3 onwards the rest), so a change of
// order or number must be made there and in FieldsPerStep too.
const char* const Suffixes[] = {"_Color",   "_On",      "_Off",     "_Repeats",
                                "_Rington", "_Volumne", "_NextStep"};

void exec(QSqlQuery& query) {
    if (!query.exec())
        throw std::runtime_error(query.lastError().text().toStdString());
}
} // namespace

QStringList ProfileTable::stepFields(int n) {
    QStringList names;
    for (const char* suffix : Suffixes)
        names << QStringLiteral("S%1").arg(n) + QLatin1String(suffix);
    return names;
}

QStringList ProfileTable::fieldNames() {
    QStringList names{QStringLiteral("Profile")};
    for (int n = 0; n < 7; ++n)
        names << stepFields(n);
    return names;
}

bool ProfileTable::open(const QString& connectionName) {
    // Old rows and an unposted edit are dropped even when the new connection turns out to be
    // unusable.
    close();
    const QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isValid() || !db.isOpen() || !db.tables().contains(Table))
        return false;
    m_connection = connectionName;
    m_open = true;
    read();
    m_cursor = m_rows.isEmpty() ? -1 : 0;
    return true;
}

void ProfileTable::close() {
    m_open = false;
    m_rows.clear();
    m_cursor = -1;
    m_editing = m_inserting = false;
    m_edit.clear();
}

void ProfileTable::read() {
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("SELECT rowid, ") + fieldNames().join(QStringLiteral(", ")) +
                  QStringLiteral(" FROM ") + Table + QStringLiteral(" ORDER BY rowid"));
    // Runs before the old rows are cleared, so a failing query leaves them in place. Callers have
    // to set m_cursor again, as the number of rows may have changed.
    exec(query);
    m_rows.clear();
    while (query.next()) {
        QVariantMap row;
        const QSqlRecord record = query.record();
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i), query.value(i));
        m_rows << row;
    }
}

bool ProfileTable::moveTo(int row) {
    if (!m_open || row < 0 || row >= rowCount())
        return false;
    post();
    // post() reads the table again, which may give fewer rows than the check above saw.
    m_cursor = qMin(row, rowCount() - 1);
    return true;
}

bool ProfileTable::locate(const QString& name) {
    if (!m_open)
        return false;
    post();
    for (int i = 0; i < rowCount(); ++i) {
        if (m_rows[i].value(QStringLiteral("Profile")).toString() == name) {
            m_cursor = i;
            return true;
        }
    }
    return false;
}

QVariant ProfileTable::value(const QString& field) const {
    if (m_editing && m_edit.contains(field))
        return m_edit.value(field);
    if (m_cursor < 0)
        return {};
    return m_rows[m_cursor].value(field);
}

void ProfileTable::setValue(const QString& field, const QVariant& value) {
    if (!m_open || m_cursor < 0 || this->value(field) == value)
        return;
    m_editing = true;
    m_edit.insert(field, value);
}

void ProfileTable::post() {
    if (!m_editing)
        return;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    const QStringList fields = fieldNames();
    if (m_inserting) {
        query.prepare(QStringLiteral("INSERT INTO ") + Table + QStringLiteral(" (") +
                      fields.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (:") +
                      fields.join(QStringLiteral(", :")) + QStringLiteral(")"));
    } else {
        QStringList sets;
        for (const QString& f : fields)
            sets << f + QStringLiteral(" = :") + f;
        query.prepare(QStringLiteral("UPDATE ") + Table + QStringLiteral(" SET ") +
                      sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE rowid = :rowid"));
        query.bindValue(QStringLiteral(":rowid"), m_rows[m_cursor].value(QStringLiteral("rowid")));
    }
    // value() gives the edited value where there is one and the stored one otherwise, so the whole
    // row is written. If exec() throws, m_edit and the flags stay, and the edit can be posted
    // again or cancelled.
    for (const QString& f : fields)
        query.bindValue(QLatin1Char(':') + f, value(f));
    exec(query);
    // Must be taken before the flags are reset and the rows replaced, as it depends on both. The
    // loop below uses it to put the cursor back on the same row.
    const QVariant rowid = m_inserting ? query.lastInsertId() : m_rows[m_cursor].value("rowid");
    m_editing = m_inserting = false;
    m_edit.clear();
    read();
    for (int i = 0; i < rowCount(); ++i) {
        if (m_rows[i].value(QStringLiteral("rowid")) == rowid)
            m_cursor = i;
    }
}

void ProfileTable::cancel() {
    // An appended row exists only in m_rows until it is posted, so no query is needed to drop it.
    if (m_inserting) {
        m_rows.removeAt(m_cursor);
        m_cursor = qMin(m_cursor, rowCount() - 1);
    }
    m_editing = m_inserting = false;
    m_edit.clear();
}

QVariantMap ProfileTable::defaults() const {
    QVariantMap row;
    row.insert(QStringLiteral("Profile"), QString());
    for (int n = 0; n < 7; ++n) {
        const QStringList f = stepFields(n);
        row.insert(f[0], 0);
        row.insert(f[1], QStringLiteral("0,0"));
        row.insert(f[2], QStringLiteral("0,0"));
        for (int i = 3; i < FieldsPerStep; ++i)
            row.insert(f[i], QStringLiteral("0"));
    }
    return row;
}

void ProfileTable::append() {
    if (!m_open)
        return;
    post();
    // The row goes into the list at once because setValue() needs a valid cursor.
    m_rows << defaults();
    m_cursor = rowCount() - 1;
    m_editing = m_inserting = true;
    m_edit = defaults();
}

void ProfileTable::remove() {
    if (!m_open || m_cursor < 0)
        return;
    if (m_inserting) {
        cancel();
        return;
    }
    // With the edit gone, the name checked below is the stored one, not a pending rename.
    cancel();
    if (value(QStringLiteral("Profile")).toString() == OffProfile)
        throw std::runtime_error("Das Profil BL_OFF schaltet das Licht aus und kann nicht "
                                 "gelöscht werden.");
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("DELETE FROM ") + Table + QStringLiteral(" WHERE rowid = :rowid"));
    query.bindValue(QStringLiteral(":rowid"), m_rows[m_cursor].value(QStringLiteral("rowid")));
    exec(query);
    read();
    // The index stays, so the row after the deleted one becomes current, or the new last row at
    // the end of the table.
    m_cursor = qMin(m_cursor, rowCount() - 1);
}

void ProfileTable::refresh() {
    if (!m_open)
        return;
    cancel();
    read();
    // Keeps the index, not the rowid. A cursor of -1 moves to the first row if there is one now;
    // an empty table gives min(0, -1) = -1.
    m_cursor = qMin(qMax(m_cursor, 0), rowCount() - 1);
}

} // namespace lumisig

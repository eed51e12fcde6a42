/*
 * Reads the structure of SQLite tables from the schema and changes it. Functions that work on an
 * existing table first resolve its stored name, so callers may use any case, and throw an `Error`
 * if it is absent. Adding or changing a field and renaming a table all edit a field list and hand
 * it to `rebuild`, which copies the rows into a new table; the remaining changes run plain
 * statements. No state is kept between calls: each one reads the structure afresh from the
 * connection it is given.
 */
#include "data/TableStructure.h"

#include "base/Error.h"
#include "data/SqlText.h"
#include "data/SqliteDdl.h"

namespace qvn::structure {

namespace {

// The comparison is case-sensitive, so `table` must be the name as `storedName` returns it;
// otherwise the text comes back empty.
QString tableSql(DbConnection& db, const QString& table) {
    return db
        .scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = :t"),
                {{QStringLiteral("t"), table}})
        .toString();
}

// The stored name: table names are looked up without regard to case.
QString storedName(DbConnection& db, const QString& table) {
    const QVariant name = db.scalar(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = :t "
                       "COLLATE NOCASE"),
        {{QStringLiteral("t"), table}});
    if (!name.isValid())
        throw Error(QStringLiteral("Tabelle %1 existiert nicht").arg(table));
    return name.toString();
}

// SQLite stores no SQL text for the indexes it makes itself for UNIQUE and PRIMARY KEY
// constraints. They are left out because creating the table brings them back.
QStringList indexStatements(DbConnection& db, const QString& table) {
    QSqlQuery q = db.select(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' "
                                           "AND tbl_name = :t AND sql IS NOT NULL"),
                            {{QStringLiteral("t"), table}});
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// An index statement of `from` rewritten for the table `to` with renamed fields.
QString moveIndex(QString sql, const QString& from, const QString& to,
                  const QMap<QString, QString>& renamedFields) {
    // Index names start with the table name and an underscore. Chopping the closing quote leaves
    // an open prefix to match: moving from Old to New turns "Old_Name" into "New_Name".
    sql.replace(quoteIdentifier(from + u'_').chopped(1), quoteIdentifier(to + u'_').chopped(1));
    // Split at ON so that field renames touch only the column part, not an index name that happens
    // to equal a field name.
    const qsizetype on = sql.indexOf(QStringLiteral(" ON "));
    QString head = sql.left(on);
    QString tail = sql.mid(on);
    tail.replace(QStringLiteral(" ON ") + quoteIdentifier(from),
                 QStringLiteral(" ON ") + quoteIdentifier(to));
    // Whole quoted names are matched, so renaming "Ort" leaves "Ortsteil" alone.
    for (auto it = renamedFields.begin(); it != renamedFields.end(); ++it)
        tail.replace(quoteIdentifier(it.key()), quoteIdentifier(it.value()));
    return head + tail;
}

// Cuts text only where the new field could be too short: going from size 50 to 30 gives
// substr(column, 1, 30), from 30 to 50 the plain column. A source that is not a string is cut as
// well, and a target size of 0 never cuts.
QString copyExpression(const FieldDef& target, const FieldDef& source) {
    const QString col = quoteIdentifier(source.name);
    if (target.type == FieldType::String && target.size > 0 &&
        (source.type != FieldType::String || source.size > target.size))
        return QStringLiteral("substr(%1, 1, %2)").arg(col).arg(target.size);
    return col;
}

// Builds `to` with `newFields` from the rows of `from` (fields matched by name after
// `renamedFields`), moves indexes and size triggers over and drops `from`.
void rebuild(DbConnection& db, const QString& from, const QString& to,
             const QList<FieldDef>& newFields, const QMap<QString, QString>& renamedFields) {
    // Fields and index statements must be read before the old table is dropped, because SQLite
    // drops its indexes with it.
    const QList<FieldDef> oldFields = fields(db, from);
    const QStringList indexes = indexStatements(db, from);
    // `from` and `to` are the same when a field is added or changed, so the new table needs a name
    // of its own until the old one is gone.
    const QString scratch = to + QStringLiteral("_Umbau");
    QStringList targets;
    QStringList sources;
    // `targets` and `sources` grow in step: the entries at the same position form one column of
    // the copy. An old field without a counterpart in `newFields` is not copied.
    for (const FieldDef& old : oldFields) {
        const QString newName = renamedFields.value(old.name, old.name);
        for (const FieldDef& f : newFields) {
            if (f.name.compare(newName, Qt::CaseInsensitive) != 0)
                continue;
            targets << quoteIdentifier(f.name);
            sources << copyExpression(f, old);
        }
    }
    // fields new to the table start empty, not with their default
    for (const FieldDef& f : newFields) {
        // Naming the column with an explicit NULL is what keeps the default out; SQLite would fill
        // it in for a column missing from the INSERT.
        if (!targets.contains(quoteIdentifier(f.name), Qt::CaseInsensitive)) {
            targets << quoteIdentifier(f.name);
            sources << QStringLiteral("NULL");
        }
    }
    DbTransaction tx(db, true);
    db.exec(sqlite::createTableSql(scratch, newFields));
    db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                .arg(quoteIdentifier(scratch), targets.join(u','), sources.join(u','),
                     quoteIdentifier(from)));
    // The drop has to come before the rename, since `to` may be the name of the old table. It also
    // frees the names of the old indexes and triggers for the statements below.
    db.exec(QStringLiteral("DROP TABLE %1").arg(quoteIdentifier(from)));
    db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2")
                .arg(quoteIdentifier(scratch), quoteIdentifier(to)));
    for (const QString& sql : indexes)
        db.exec(moveIndex(sql, from, to, renamedFields));
    // Triggers are generated from `newFields` instead of being copied, so they follow changed
    // sizes and names.
    for (const QString& sql : sqlite::sizeCutTriggersSql(to, newFields))
        db.exec(sql);
    tx.commit();
}

// Ignores case, as SQLite does for column names; -1 when there is no such field.
qsizetype indexOfField(const QList<FieldDef>& list, const QString& name) {
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

bool tableExists(DbConnection& db, const QString& table) {
    return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                    "AND name = :t COLLATE NOCASE"),
                     {{QStringLiteral("t"), table}})
               .toInt() > 0;
}

QList<FieldDef> fields(DbConnection& db, const QString& table) {
    const QString name = storedName(db, table);
    const QString createSql = tableSql(db, name);
    QSqlQuery q = db.select(QStringLiteral("SELECT name, type, dflt_value, pk "
                                           "FROM pragma_table_info(:t) ORDER BY cid"),
                            {{QStringLiteral("t"), name}});
    QList<FieldDef> out;
    while (q.next())
        out << sqlite::fieldFromColumn(q.value(0).toString(), q.value(1).toString(),
                                       q.value(2).toString(), q.value(3).toInt() == 1, createSql);
    return out;
}

// A missing field gives nullopt, but a missing table throws.
std::optional<FieldDef> findField(DbConnection& db, const QString& table, const QString& field) {
    const QList<FieldDef> list = fields(db, table);
    const qsizetype i = indexOfField(list, field);
    if (i < 0)
        return std::nullopt;
    return list[i];
}

// `indexName` is the name without the table; the schema is searched for the physical name made
// from both.
bool hasIndex(DbConnection& db, const QString& table, const QString& indexName) {
    return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' "
                                    "AND name = :n COLLATE NOCASE"),
                     {{QStringLiteral("n"), sqlite::physicalIndexName(table, indexName)}})
               .toInt() > 0;
}

// Table, indexes, triggers and initial rows share one transaction, so an error in a late row does
// not leave a half-built table behind.
void createTable(DbConnection& db, const TableDef& def) {
    DbTransaction tx(db, true);
    db.exec(sqlite::createTableSql(def.name, def.fields));
    for (const IndexDef& index : def.indexes)
        db.exec(sqlite::createIndexSql(def.name, index));
    for (const QString& sql : sqlite::sizeCutTriggersSql(def.name, def.fields))
        db.exec(sql);
    for (const QVariantList& row : def.seedRows)
        appendRecord(db, def.name, row);
    tx.commit();
}

void addIndex(DbConnection& db, const QString& table, const IndexDef& index) {
    db.exec(sqlite::createIndexSql(storedName(db, table), index));
}

void addField(DbConnection& db, const QString& table, const FieldDef& field, int position) {
    const QString name = storedName(db, table);
    QList<FieldDef> list = fields(db, name);
    if (indexOfField(list, field.name) >= 0)
        throw Error(QStringLiteral("Feld %1 existiert bereits in %2").arg(field.name, name));
    // With three fields, position 9 becomes 3 and appends, and -1 becomes 0 and inserts at the
    // front.
    list.insert(std::clamp<qsizetype>(position, 0, list.size()), field);
    rebuild(db, name, name, list, {});
}

void changeField(DbConnection& db, const QString& table, const QString& fieldName,
                 const FieldDef& changed) {
    const QString name = storedName(db, table);
    QList<FieldDef> list = fields(db, name);
    const qsizetype i = indexOfField(list, fieldName);
    if (i < 0)
        throw Error(QStringLiteral("Feld %1 existiert nicht in %2").arg(fieldName, name));
    QMap<QString, QString> renamed;
    // Must run before the list entry is overwritten. The key is the stored spelling, because
    // `rebuild` looks it up by exact name; a change of case alone counts as a rename too.
    if (list[i].name != changed.name)
        renamed.insert(list[i].name, changed.name);
    list[i] = changed;
    rebuild(db, name, name, list, renamed);
}

// Goes through `rebuild` so that the indexes, whose names carry the table name, and the triggers
// are renewed for `to`.
void renameTable(DbConnection& db, const QString& from, const QString& to) {
    const QString name = storedName(db, from);
    rebuild(db, name, to, fields(db, name), {});
}

void emptyTable(DbConnection& db, const QString& table) {
    db.exec(QStringLiteral("DELETE FROM %1").arg(quoteIdentifier(storedName(db, table))));
}

void dropTable(DbConnection& db, const QString& table) {
    db.exec(QStringLiteral("DROP TABLE %1").arg(quoteIdentifier(storedName(db, table))));
}

// Values are matched by position, and an auto-increment field is passed over without using one up.
// For ID (auto-increment), Name and Ort, the single value "A" goes to Name; Ort is left out of the
// INSERT and gets its default. Surplus values are ignored.
void appendRecord(DbConnection& db, const QString& table, const QVariantList& values) {
    const QString name = storedName(db, table);
    QStringList columns;
    QStringList placeholders;
    QVariantMap params;
    int v = 0;
    for (const FieldDef& f : fields(db, name)) {
        if (f.type == FieldType::AutoInc)
            continue;
        if (v >= values.size())
            break;
        columns << quoteIdentifier(f.name);
        placeholders << QStringLiteral(":v%1").arg(v);
        params.insert(QStringLiteral("v%1").arg(v), values[v]);
        ++v;
    }
    db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(quoteIdentifier(name), columns.join(u','), placeholders.join(u',')),
            params);
}

} // namespace qvn::structure

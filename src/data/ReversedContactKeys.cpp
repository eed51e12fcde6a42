#include "data/ReversedContactKeys.h"

#include "data/DbConnection.h"
#include "data/Schema.h"
#include "data/SqlText.h"

namespace qvn::reversedkeys {

namespace {

const QString Table = QStringLiteral("Kontakte");

// `key` reversed in plain SQL: its characters from the last possible position to the first
// (positions past the end give empty texts); NULL stays NULL.
QString reversedExpression(const QString& key, const QString& row) {
    const int size = schema::kontakte().field(key)->size;
    QStringList characters;
    for (int position = size; position >= 1; --position)
        characters
            << QStringLiteral("substr(%1.%2, %3, 1)").arg(row, quoteIdentifier(key)).arg(position);
    return characters.join(QStringLiteral(" || "));
}

QString triggerName(const QString& key, const char* event) {
    return quoteIdentifier(Table + u'_' + columnOf(key) + QLatin1String(event));
}

// After the row is stored: its reversed key follows its key.
QString triggerSql(const QString& key, bool insert) {
    const QString column = quoteIdentifier(columnOf(key));
    return QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER %2 ON %3 BEGIN "
                          "UPDATE %3 SET %4 = %5 WHERE rowid = NEW.rowid; END")
        .arg(triggerName(key, insert ? "Ins" : "Upd"),
             insert ? QStringLiteral("INSERT")
                    : QStringLiteral("UPDATE OF %1").arg(quoteIdentifier(key)),
             quoteIdentifier(Table), column, reversedExpression(key, QStringLiteral("NEW")));
}

// Both triggers of `key` are there: every row written since kept its reversed key current.
bool triggersPresent(DbConnection& db, const QString& key) {
    const QString name = Table + u'_' + columnOf(key);
    return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' "
                                    "AND name IN (:ins, :upd)"),
                     {{QStringLiteral("ins"), name + QStringLiteral("Ins")},
                      {QStringLiteral("upd"), name + QStringLiteral("Upd")}})
               .toInt() == 2;
}

} // namespace

const QStringList& keyColumns() {
    static const QStringList keys = {QStringLiteral("ArbeitK"), QStringLiteral("MobilK"),
                                     QStringLiteral("PrivatK")};
    return keys;
}

QString columnOf(const QString& key) {
    return key + QStringLiteral("Rev");
}

void dropFunctionIndexes(DbConnection& db) {
    for (const QString& key : keyColumns())
        db.exec(QStringLiteral("DROP INDEX IF EXISTS %1")
                    .arg(quoteIdentifier(Table + QStringLiteral("_Rev") + key)));
}

void ensure(DbConnection& db) {
    dropFunctionIndexes(db);
    for (const QString& key : keyColumns()) {
        const QString column = quoteIdentifier(columnOf(key));
        // rows written while a trigger was missing (a new column, a rebuilt table, an older
        // version) need filling; otherwise the triggers kept every row right
        const bool fill = !triggersPresent(db, key);
        db.exec(triggerSql(key, true));
        db.exec(triggerSql(key, false));
        db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                    .arg(quoteIdentifier(Table + u'_' + columnOf(key)), quoteIdentifier(Table),
                         column));
        if (!fill)
            continue;
        const QString reversed = reversedExpression(key, quoteIdentifier(Table));
        db.exec(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %2 IS NOT %3")
                    .arg(quoteIdentifier(Table), column, reversed));
    }
}

} // namespace qvn::reversedkeys

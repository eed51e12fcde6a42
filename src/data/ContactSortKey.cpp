#include "data/ContactSortKey.h"

#include "data/DbConnection.h"
#include "data/GermanOrder.h"
#include "data/SqlText.h"

namespace qvn::contactsortkey {

namespace {

const QString Table = QStringLiteral("Kontakte");
const QString Column = QStringLiteral("Sortname");
const QString Index = QStringLiteral("Kontakte_Sortfolge");
// The origin index of earlier versions, in the order of the raw names.
const QString OldIndex = QStringLiteral("Kontakte_Quelle");

// A text in the key's form: folded, then ASCII case folded (the fold leaves ASCII only for
// the letters it knows).
QString folded(const QString& text) {
    return QStringLiteral("lower(%1)")
        .arg(germanFoldSql(QStringLiteral("coalesce(%1, '')").arg(text)));
}

// The key of a row: the name, then the first name; char(1) sorts below every letter, so
// "Müller, Anna" comes before "Müllerin".
QString keyExpression(const QString& row) {
    return QStringLiteral("%1 || char(1) || %2")
        .arg(folded(row + QStringLiteral(".\"Name\"")),
             folded(row + QStringLiteral(".\"Vorname\"")));
}

QString triggerName(bool insert) {
    return Table + u'_' + Column + (insert ? QStringLiteral("Ins") : QStringLiteral("Upd"));
}

QString triggerSql(bool insert) {
    return QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER %2 ON %3 BEGIN "
                          "UPDATE %3 SET %4 = %5 WHERE rowid = NEW.rowid; END")
        .arg(quoteIdentifier(triggerName(insert)),
             insert ? QStringLiteral("INSERT") : QStringLiteral("UPDATE OF \"Name\", \"Vorname\""),
             quoteIdentifier(Table), quoteIdentifier(Column), keyExpression(QStringLiteral("NEW")));
}

bool triggersPresent(DbConnection& db) {
    return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' "
                                    "AND name IN (:ins, :upd)"),
                     {{QStringLiteral("ins"), triggerName(true)},
                      {QStringLiteral("upd"), triggerName(false)}})
               .toInt() == 2;
}

} // namespace

QString column() {
    return Column;
}

QString nameBeginsWith(const QString& param) {
    // the key of a name that begins with the text begins with the text's folded form; the
    // highest code point closes the range
    const QString prefix = folded(u':' + param);
    return QStringLiteral("(%1 >= %2 AND %1 < %2 || char(1114111))")
        .arg(quoteIdentifier(Column), prefix);
}

void ensure(DbConnection& db) {
    const bool fill = !triggersPresent(db);
    db.exec(triggerSql(true));
    db.exec(triggerSql(false));
    db.exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(quoteIdentifier(OldIndex)));
    db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (\"Datenursprung\", %3)")
                .arg(quoteIdentifier(Index), quoteIdentifier(Table), quoteIdentifier(Column)));
    if (!fill)
        return;
    const QString key = keyExpression(quoteIdentifier(Table));
    db.exec(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %2 IS NOT %3")
                .arg(quoteIdentifier(Table), quoteIdentifier(Column), key));
}

} // namespace qvn::contactsortkey

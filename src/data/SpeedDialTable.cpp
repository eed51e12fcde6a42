/*
 * Moves speed-dial keys between QVNZieltasten and SpeedDialKey values over a connection passed in
 * by the caller, keeping no state of its own. The rowid fixes a row's place while ID is plain
 * data, so a rearrangement rewrites the contents and leaves the rows where they are. Existing rows
 * are updated; none is inserted or deleted here.
 */
#include "data/SpeedDialTable.h"

#include "data/DbConnection.h"
#include "data/TableStructure.h"

namespace qvn::speeddial {

namespace {
const QString Table = QStringLiteral("QVNZieltasten");
}

// The open check comes first, so a closed connection answers false without a query.
bool tableExists(DbConnection& db) {
    return db.isOpen() && structure::tableExists(db, Table);
}

QList<SpeedDialKey> load(DbConnection& db) {
    QSqlQuery q = db.select(
        QStringLiteral("SELECT ID, Ziel, Beschriftung FROM QVNZieltasten ORDER BY rowid"));
    QList<SpeedDialKey> keys;
    while (q.next())
        keys << SpeedDialKey{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()};
    return keys;
}

// Pairs rows and keys by position and stops at the shorter list: with 3 rows and 5 keys the last 2
// keys are not stored. The id inside each key is ignored.
void saveArrangement(DbConnection& db, const QList<SpeedDialKey>& keys) {
    QSqlQuery rows = db.select(QStringLiteral("SELECT rowid FROM QVNZieltasten ORDER BY rowid"));
    QList<qint64> rowids;
    while (rows.next())
        rowids << rows.value(0).toLongLong();
    // Ends the read before the transaction starts writing to the same table.
    rows.finish();
    DbTransaction tx(db);
    for (int i = 0; i < rowids.size() && i < keys.size(); ++i)
        db.exec(QStringLiteral("UPDATE QVNZieltasten SET ID = :ID, Ziel = :Ziel, "
                               "Beschriftung = :Beschriftung WHERE rowid = :Zeile"),
                {{QStringLiteral("ID"), i},
                 {QStringLiteral("Ziel"), keys.at(i).ziel},
                 {QStringLiteral("Beschriftung"), keys.at(i).beschriftung},
                 {QStringLiteral("Zeile"), rowids.at(i)}});
    tx.commit();
}

SpeedDialKey loadKey(DbConnection& db, int id) {
    QSqlQuery q = db.select(QStringLiteral("SELECT ID, Ziel, Beschriftung FROM QVNZieltasten "
                                           "WHERE ID = :ID ORDER BY rowid LIMIT 1"),
                            {{QStringLiteral("ID"), id}});
    if (!q.next())
        return {};
    return {q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()};
}

bool writeKey(DbConnection& db, int id, const QString& ziel, const QString& beschriftung) {
    return db.exec(QStringLiteral("UPDATE QVNZieltasten SET Ziel = :Ziel, "
                                  "Beschriftung = :Beschriftung WHERE ID = :ID"),
                   {{QStringLiteral("ID"), id},
                    {QStringLiteral("Ziel"), ziel},
                    {QStringLiteral("Beschriftung"), beschriftung}}) > 0;
}

// NULL and empty text both count as free; a destination of blanks counts as used.
int firstFreeKey(DbConnection& db) {
    const QVariant id = db.scalar(QStringLiteral(
        "SELECT ID FROM QVNZieltasten WHERE coalesce(Ziel, '') = '' ORDER BY rowid LIMIT 1"));
    return id.isValid() ? id.toInt() : -1;
}

} // namespace qvn::speeddial

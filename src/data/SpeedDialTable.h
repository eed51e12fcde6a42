#pragma once

#include <QList>
#include <QString>

namespace qvn {

class DbConnection;

// One speed-dial key: its position, destination and label.
struct SpeedDialKey {
    int id = -1;
    QString ziel;
    QString beschriftung;
};

// The speed-dial keys of QVNZieltasten (program-data database), read and written in the
// table's natural order, the order the rows were created in.
namespace speeddial {

bool tableExists(DbConnection& db);
// Every row in table order.
QList<SpeedDialKey> load(DbConnection& db);
// Writes `keys` over the rows in table order: row i gets ID i and the i-th key's texts.
void saveArrangement(DbConnection& db, const QList<SpeedDialKey>& keys);
// The row with this ID; an ID of -1 when there is none.
SpeedDialKey loadKey(DbConnection& db, int id);
// Writes the texts of the key with this ID; false when there is no such row.
bool writeKey(DbConnection& db, int id, const QString& ziel, const QString& beschriftung);
// The ID of the first row, in table order, without destination; -1 when every key is used.
int firstFreeKey(DbConnection& db);

} // namespace speeddial

} // namespace qvn

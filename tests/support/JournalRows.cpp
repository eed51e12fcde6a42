/*
 * Evaluates an SQL expression over CallLog; the database sorts before the values become text, so
 * numeric 9 precedes 10.
 */
#include "JournalRows.h"

#include "data/TDMDbIsam.h"

#include <QSqlQuery>

namespace qvn::test {

QStringList journalRows(TDMDbIsam& dm, const QString& expr) {
    QStringList rows;
    QSqlQuery q = dm.Database().select("SELECT " + expr + " FROM CallLog ORDER BY 1");
    while (q.next())
        rows << q.value(0).toString();
    return rows;
}

} // namespace qvn::test

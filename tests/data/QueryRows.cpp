/*
 * Collects the texts while stepping through the result; a NULL becomes an empty string.
 */
#include "QueryRows.h"

#include <QSqlQuery>

namespace qvn::test {

QStringList firstColumn(DbConnection& db, const QString& sql) {
    QSqlQuery q = db.select(sql);
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace qvn::test

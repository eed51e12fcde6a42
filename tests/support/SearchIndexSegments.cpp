/*
 * Counts the distinct segment ids in the shadow table of one FTS5 index.
 */
#include "SearchIndexSegments.h"

#include "data/DbConnection.h"

namespace qvn::test {

int searchIndexSegments(DbConnection& db, const QString& table) {
    return db.scalar(QStringLiteral("SELECT count(DISTINCT segid) FROM %1_idx").arg(table)).toInt();
}

} // namespace qvn::test

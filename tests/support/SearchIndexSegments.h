#pragma once

#include <QString>

namespace qvn {
class DbConnection;
}

namespace qvn::test {

// How many segments the FTS5 index `table` is stored in, read from its shadow table `_idx`.
// Each transaction that changes indexed rows adds one, until the index merges them.
int searchIndexSegments(DbConnection& db, const QString& table);

} // namespace qvn::test

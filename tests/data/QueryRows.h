#pragma once

#include "data/DbConnection.h"

#include <QStringList>

namespace qvn::test {

// The first column of every row of a SELECT, as texts.
QStringList firstColumn(DbConnection& db, const QString& sql);

} // namespace qvn::test

#pragma once

#include <QStringList>

namespace qvn {
class TDMDbIsam;
}

namespace qvn::test {

// The value of `expr` for every journal row, sorted by that value.
QStringList journalRows(TDMDbIsam& dm, const QString& expr);

} // namespace qvn::test

#pragma once

#include <QLoggingCategory>

namespace qvn {

// The databases' log: opening, closing and upgrading them, and what failed on the way.
Q_DECLARE_LOGGING_CATEGORY(lcData)

} // namespace qvn

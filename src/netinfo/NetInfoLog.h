#pragma once

#include <QLoggingCategory>

namespace qvn {

// The network information's log: what the system did not answer.
Q_DECLARE_LOGGING_CATEGORY(lcNetInfo)

} // namespace qvn

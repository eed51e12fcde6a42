#pragma once

#include <QLoggingCategory>

namespace qvn {

// The call window's log: reads of the journal and contacts that failed.
Q_DECLARE_LOGGING_CATEGORY(lcCallWindow)

} // namespace qvn

#pragma once

#include <QLoggingCategory>

namespace qvn {

// The colleague network's diagnostics ("qvn.colleagues", debug and info off by default).
Q_DECLARE_LOGGING_CATEGORY(lcColleagues)

} // namespace qvn

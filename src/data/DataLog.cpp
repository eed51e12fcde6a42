#include "data/DataLog.h"

namespace qvn {

// debug lines are off unless QT_LOGGING_RULES turns them on
Q_LOGGING_CATEGORY(lcData, "qvn.data", QtWarningMsg)

} // namespace qvn

#include "netinfo/NetInfoLog.h"

namespace qvn {

// debug lines are off unless QT_LOGGING_RULES turns them on
Q_LOGGING_CATEGORY(lcNetInfo, "qvn.netinfo", QtWarningMsg)

} // namespace qvn

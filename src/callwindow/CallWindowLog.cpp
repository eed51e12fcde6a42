#include "callwindow/CallWindowLog.h"

namespace qvn {

// debug lines are off unless QT_LOGGING_RULES turns them on
Q_LOGGING_CATEGORY(lcCallWindow, "qvn.callwindow", QtWarningMsg)

} // namespace qvn

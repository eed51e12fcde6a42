#include "telephony/TelephonyLog.h"

namespace qvn {

// debug lines are off unless QT_LOGGING_RULES turns them on
Q_LOGGING_CATEGORY(lcSip, "qvn.telephony.sip", QtWarningMsg)
Q_LOGGING_CATEGORY(lcLineSim, "qvn.telephony.linesim", QtWarningMsg)

} // namespace qvn

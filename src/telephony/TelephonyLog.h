#pragma once

#include <QLoggingCategory>

namespace qvn {

// The telephony's logs, one per part: the SIP client and liblinphone's own log
// (`qvn.telephony.sip`), and the simulated telephony service's control server
// (`qvn.telephony.linesim`).
Q_DECLARE_LOGGING_CATEGORY(lcSip)
Q_DECLARE_LOGGING_CATEGORY(lcLineSim)

} // namespace qvn

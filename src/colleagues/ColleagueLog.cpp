/*
 * Defines the one logging category that the colleague network's diagnostics go through.
 */
#include "colleagues/ColleagueLog.h"

namespace qvn {

Q_LOGGING_CATEGORY(lcColleagues, "qvn.colleagues", QtWarningMsg)

} // namespace qvn

/*
 * Builds the call's display text, without a duration while `seconds` is negative.
 */
#include "links/CallProgress.h"

#include "base/AllgProz.h"

namespace qvn {

QString CallProgress::text() const {
    if (seconds < 0)
        return state;
    return state + QLatin1Char(' ') + TAllgProz::SecondsToHMS(seconds);
}

} // namespace qvn

#pragma once

namespace qvn::exitcode {

// Exit codes of the program besides 0 and the command-line tools' 2. A second start that handed
// its arguments to the running copy ends with 0: desktop launchers (xdg-open, gio) take any
// other code for a failed link handler and try the next one.
constexpr int HandOverLost = 3; // the running copy did not take them (said on stderr)
constexpr int CannotStart = 4;  // no usable runtime folder or lock (said on stderr)
constexpr int LinkRefused = 5;  // the link was not handed over (said on stderr and in a box)
constexpr int NoSelection = 6;  // --dial-selection found no text to dial (said on stderr)

} // namespace qvn::exitcode

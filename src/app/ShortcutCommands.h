#pragma once

namespace qvn {

// `quorvin --dial-selection`, the command a desktop's own keyboard shortcut runs where Quorvin
// cannot hold the dial key itself (a Wayland session): reads the selected text (on Wayland the
// primary selection, else the clipboard; on X11 as the dial key does) and hands it to the
// running copy as a second start does. Returns the exit code (ExitCodes.h); every failure is
// said on stderr.
int runDialSelection(int argc, char* argv[]);

// `quorvin --alarm`, the alarm key as a command: asks the running copy to raise the help alarm,
// which it does as for its own alarm key (only while alarms are active). Exit codes as above.
int runAlarmKey();

} // namespace qvn

#pragma once

#include <QString>

namespace qvn {

// True when a window with this WM_CLASS (instance or class name) is a terminal emulator.
// Ctrl+C in a terminal interrupts the program running there instead of copying, so the dial
// hotkey never sends the copy shortcut to such a window.
bool isTerminalWindowClass(const QString& instance, const QString& className);

} // namespace qvn

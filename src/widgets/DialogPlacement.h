#pragma once

#include <QRect>

class QWidget;

namespace qvn {

// Where the program's dialogs open: over the window the user works in, never behind a window
// of the program that stays on top (the call window does after an incoming call), and fully
// on the screen.

// The window a new dialog belongs to: an open modal dialog, else the active window, else a
// visible window that stays on top; none while the program shows no window.
QWidget* dialogOwnerWindow();

// Makes the dialog a window of `owner`'s window (transient for it), keeping its own window
// flags, and lets it stay on top while a window of the program does.
void attachDialog(QWidget* dialog, QWidget* owner);

// Gives the dialog the stay-on-top hint while a visible window of the program stays on top.
void keepAboveStayOnTop(QWidget* dialog);

// While `window` stays on top, every other window of the program stays on top too, so that none
// hides behind it: those already open (a box opened earlier cannot block the window unseen) and
// every window and box shown later (the settings window, "Alarm-Historie", a warning). Lifted in
// place: hiding a dialog to change its flags would end its event loop.
void keepProgramWindowsAbove(QWidget* window);

// `frame` moved (not resized, unless it is larger) into `area`.
QRect fittedInto(const QRect& frame, const QRect& area);

// The available area of the screen that holds `window` (the one under its middle, the primary
// screen without one).
QRect availableScreenArea(const QWidget* window);

// Centres the dialog on the available area of the screen of `window` (its own screen when
// `window` is null).
void centreOnScreen(QWidget* dialog, const QWidget* window = nullptr);

// Puts the frame of `window` (a dialog, a tool window, a floated page) at `topLeft`, moved as
// far as needed to be fully on the screen that holds `owner`: every window the program places
// goes through here. Without an owner, the window's parent's window counts, else its own.
void moveOnScreen(QWidget* window, const QPoint& topLeft, const QWidget* owner = nullptr);

// Puts the dialog beside `window`: its top at the window's top and its right edge 1 pixel left
// of the window; where the screen has no room on that side, right of the window instead.
void placeBesideWindow(QWidget* dialog, const QWidget* window);

} // namespace qvn

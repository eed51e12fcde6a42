#pragma once

#include <QString>

#include <cstdint>
#include <xcb/xcb.h>

namespace qvn::x11 {

// Small helpers over the X connection shared by the hotkeys and the selection reader.

// Qt's own X connection, or nullptr when the program does not run on the xcb platform.
xcb_connection_t* qtConnection();

// Root window of the first screen: where the grabs live and the fake key presses go.
xcb_window_t rootWindow(xcb_connection_t* conn);

// X keysym of a Windows virtual-key code (F1 = 112 ... F12 = 123); 0 for codes not offered.
uint32_t keysymForVirtualKey(int virtualKey);

// First keycode that produces `keysym` in the current keyboard mapping; 0 when none does.
xcb_keycode_t keycodeFor(xcb_connection_t* conn, uint32_t keysym);

// Modifier mask that NumLock sets in event states (usually Mod2); 0 when NumLock is not mapped.
uint16_t numLockMask(xcb_connection_t* conn);

// True when the server has the XTEST extension that fakes key presses.
bool hasXTest(xcb_connection_t* conn);

// Fakes a press or release of `keycode` through XTEST, as if typed on the keyboard.
void fakeKey(xcb_connection_t* conn, xcb_keycode_t keycode, bool press);

// Instance and class names of a window's WM_CLASS property; both empty when it has none.
struct WindowClass {
    QString instance;
    QString className;
    bool isEmpty() const { return instance.isEmpty() && className.isEmpty(); }
};
WindowClass windowClass(xcb_connection_t* conn, xcb_window_t window);

// WM_CLASS of the window that has the keyboard focus: the focus window itself or the nearest
// ancestor (or, with focus following the pointer, the window under it) that carries one.
WindowClass focusedWindowClass(xcb_connection_t* conn);

} // namespace qvn::x11

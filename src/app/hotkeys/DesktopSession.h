#pragma once

#include <QProcessEnvironment>

namespace qvn {

// The kind of graphical session the user works in. The X11 ways (key grabs, the selection
// through the X server) reach other programs only on an X11 session: on a Wayland session an
// X connection goes to XWayland, which sees only the other X11 programs.
enum class DesktopSession { None, X11, Wayland };

// From the session's own word (XDG_SESSION_TYPE) where it gives one, else from the display
// variables: WAYLAND_DISPLAY before DISPLAY, since a Wayland session sets both.
DesktopSession
desktopSession(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

} // namespace qvn

#include "app/hotkeys/GlobalHotkeys.h"

#include "app/hotkeys/DesktopSession.h"
#include "app/hotkeys/NullHotkeys.h"
#include "app/hotkeys/X11Hotkeys.h"
#include "app/hotkeys/X11Keyboard.h"

#include <QGuiApplication>

namespace qvn {

std::unique_ptr<GlobalHotkeys> GlobalHotkeys::create(QObject* parent) {
    // Through XWayland a grab would see only the keys typed into other X11 programs.
    if (desktopSession() == DesktopSession::Wayland)
        return std::make_unique<NullHotkeys>(NullHotkeys::waylandReason(), parent);
    if (xcb_connection_t* conn = x11::qtConnection())
        return std::make_unique<X11Hotkeys>(conn, parent);
    return std::make_unique<NullHotkeys>(NullHotkeys::noX11Reason(QGuiApplication::platformName()),
                                         parent);
}

} // namespace qvn

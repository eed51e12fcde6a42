#include "app/hotkeys/GlobalHotkeys.h"

#include "app/hotkeys/DesktopSession.h"
#include "app/hotkeys/KGlobalAccelHotkeys.h"
#include "app/hotkeys/NullHotkeys.h"
#include "app/hotkeys/PortalHotkeys.h"
#include "app/hotkeys/X11Hotkeys.h"
#include "app/hotkeys/X11Keyboard.h"

#include <QGuiApplication>

namespace qvn {

std::unique_ptr<GlobalHotkeys> GlobalHotkeys::create(QObject* parent) {
    // Through XWayland a grab would see only the keys typed into other X11 programs; the
    // portal, else KDE's service, holds keys for the whole desktop.
    if (desktopSession() == DesktopSession::Wayland) {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        std::unique_ptr<GlobalHotkeys> fallback;
        if (KGlobalAccelHotkeys::isRunning(bus))
            fallback = std::make_unique<KGlobalAccelHotkeys>(bus);
        else
            fallback = std::make_unique<NullHotkeys>(NullHotkeys::waylandReason());
        return std::make_unique<PortalHotkeys>(bus, std::move(fallback),
                                               PortalHotkeys::DefaultDeadlineMs, parent);
    }
    if (xcb_connection_t* conn = x11::qtConnection())
        return std::make_unique<X11Hotkeys>(conn, parent);
    return std::make_unique<NullHotkeys>(NullHotkeys::noX11Reason(QGuiApplication::platformName()),
                                         parent);
}

} // namespace qvn

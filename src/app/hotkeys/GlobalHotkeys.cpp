/*
 * Picks the hotkey implementation: X11Hotkeys when Qt runs on an X connection, which is passed on,
 * otherwise NullHotkeys.
 */
#include "app/hotkeys/GlobalHotkeys.h"

#include "app/hotkeys/NullHotkeys.h"
#include "app/hotkeys/X11Hotkeys.h"
#include "app/hotkeys/X11Keyboard.h"

namespace qvn {

std::unique_ptr<GlobalHotkeys> GlobalHotkeys::create(QObject* parent) {
    if (xcb_connection_t* conn = x11::qtConnection())
        return std::make_unique<X11Hotkeys>(conn, parent);
    return std::make_unique<NullHotkeys>(parent);
}

} // namespace qvn

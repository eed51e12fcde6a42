#include "app/hotkeys/X11Hotkeys.h"

#include "app/hotkeys/X11Keyboard.h"

#include <QCoreApplication>

#include <cstdlib>

namespace qvn {

X11Hotkeys::X11Hotkeys(xcb_connection_t* conn, QObject* parent)
    : GlobalHotkeys(parent)
    , conn(conn)
    , root(x11::rootWindow(conn)) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11Hotkeys::~X11Hotkeys() {
    QCoreApplication::instance()->removeNativeEventFilter(this);
    for (xcb_keycode_t keycode : std::as_const(keyOfId))
        ungrab(keycode);
}

bool X11Hotkeys::registerKey(int id, int virtualKey) {
    unregisterKey(id);
    const uint32_t keysym = x11::keysymForVirtualKey(virtualKey);
    const xcb_keycode_t keycode = keysym ? x11::keycodeFor(conn, keysym) : 0;
    if (keycode == 0 || idOfKey(keycode))
        return false;
    if (!grab(keycode))
        return false;
    keyOfId.insert(id, keycode);
    return true;
}

void X11Hotkeys::unregisterKey(int id) {
    const auto it = keyOfId.constFind(id);
    if (it == keyOfId.constEnd())
        return;
    ungrab(*it);
    held.remove(*it);
    keyOfId.erase(it);
}

std::optional<int> X11Hotkeys::idOfKey(xcb_keycode_t keycode) const {
    for (auto it = keyOfId.cbegin(); it != keyOfId.cend(); ++it) {
        if (it.value() == keycode)
            return it.key();
    }
    return std::nullopt;
}

QList<uint16_t> X11Hotkeys::lockVariants() const {
    // Without the lock variants the key is dead while NumLock or CapsLock is on.
    const uint16_t numLock = x11::numLockMask(conn);
    const uint16_t capsLock = XCB_MOD_MASK_LOCK;
    QList<uint16_t> variants{0, capsLock};
    if (numLock != 0)
        variants << numLock << uint16_t(numLock | capsLock);
    return variants;
}

bool X11Hotkeys::grab(xcb_keycode_t keycode) {
    // Ask for all variants first, then collect the answers: one round trip, not four.
    QList<xcb_void_cookie_t> cookies;
    for (uint16_t modifiers : lockVariants()) {
        // owner_events = 0: the events come to the root window even when one of our own
        // windows has the focus, so the filter sees them all.
        cookies << xcb_grab_key_checked(conn, 0, root, modifiers, keycode, XCB_GRAB_MODE_ASYNC,
                                        XCB_GRAB_MODE_ASYNC);
    }
    bool granted = true;
    for (const xcb_void_cookie_t& cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(conn, cookie)) {
            granted = false; // BadAccess: another client holds the key
            std::free(error);
        }
    }
    if (!granted)
        ungrab(keycode); // release the variants we did get
    return granted;
}

void X11Hotkeys::ungrab(xcb_keycode_t keycode) {
    // Releases only this client's grabs of the key, whichever lock variants were made.
    xcb_ungrab_key(conn, keycode, root, XCB_MOD_MASK_ANY);
    xcb_flush(conn);
}

bool X11Hotkeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t type = event->response_type & ~0x80;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    const auto* key = static_cast<const xcb_key_press_event_t*>(message);
    if (key->event != root)
        return false;
    return handleKeyEvent(type, key->detail, key->state);
}

bool X11Hotkeys::handleKeyEvent(uint8_t type, xcb_keycode_t keycode, uint16_t state) {
    const std::optional<int> id = idOfKey(keycode);
    if (!id)
        return false;
    if (type == XCB_KEY_PRESS) {
        // Only the grabbed combinations (no modifiers besides the locks) start an activation;
        // auto-repeat only repeats the press, Qt asks for detectable auto-repeat.
        const uint16_t locks = uint16_t(x11::numLockMask(conn) | XCB_MOD_MASK_LOCK);
        if ((state & ~locks & 0xff) == 0)
            held.insert(keycode);
        return true;
    }
    // Queued: the dial action reads selections and waits for the clipboard, which must not
    // happen inside Qt's handling of the X event.
    if (held.remove(keycode))
        QMetaObject::invokeMethod(
            this, [this, id = *id] { Q_EMIT activated(id); }, Qt::QueuedConnection);
    return true;
}

} // namespace qvn

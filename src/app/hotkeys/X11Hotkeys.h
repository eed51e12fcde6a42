#pragma once

#include "app/hotkeys/GlobalHotkeys.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QSet>

#include <optional>

#include <xcb/xcb.h>

namespace qvn {

// Global hotkeys on X11: a passive key grab on the root window for every combination of the
// lock modifiers (NumLock, CapsLock), made with checked requests so that a key another client
// holds (BadAccess) is a plain failure. Key events arrive on Qt's connection and are taken out
// by a native event filter on the GUI thread.
class X11Hotkeys : public GlobalHotkeys, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // `conn` is Qt's own X connection; it must outlive this object.
    explicit X11Hotkeys(xcb_connection_t* conn, QObject* parent = nullptr);
    ~X11Hotkeys() override;

    bool registerKey(int id, int virtualKey) override;
    void unregisterKey(int id) override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::optional<int> idOfKey(xcb_keycode_t keycode) const;
    QList<uint16_t> lockVariants() const;
    bool grab(xcb_keycode_t keycode);
    void ungrab(xcb_keycode_t keycode);
    bool handleKeyEvent(uint8_t type, xcb_keycode_t keycode, uint16_t state);

    xcb_connection_t* conn;
    xcb_window_t root;
    QHash<int, xcb_keycode_t> keyOfId;
    // Grabbed keys whose press was seen and whose release is still to come.
    QSet<xcb_keycode_t> held;
};

} // namespace qvn

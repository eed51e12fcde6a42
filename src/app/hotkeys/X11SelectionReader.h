#pragma once

#include "app/hotkeys/SelectionReader.h"

#include <xcb/xcb.h>

namespace qvn {

// The X11 way to the user's selection: PRIMARY first, else Ctrl+C through XTEST into the
// focused window (never a terminal) and the clipboard.
class X11SelectionReader : public SelectionReader {
public:
    // `conn` is Qt's own X connection; it must outlive this object.
    explicit X11SelectionReader(xcb_connection_t* conn)
        : conn(conn) {}

    QString selectedText() override;

    // How long the copy shortcut's target may take to fill the clipboard.
    static constexpr int CopyWaitMs = 500;

private:
    // Fakes Ctrl+C into the focused window; false when the keys cannot be faked here.
    bool sendCopyShortcut();
    // Waits until the clipboard changes, at most CopyWaitMs; true when it did.
    bool waitForClipboardChange();

    xcb_connection_t* conn;
};

} // namespace qvn

/*
 * Picks the way to read the user's selection, from the session type first and Qt's platform
 * second, and supplies the plain clipboard reader for when neither fits.
 */
#include "app/hotkeys/SelectionReader.h"

#include "app/hotkeys/DesktopSession.h"
#include "app/hotkeys/WaylandSelectionReader.h"
#include "app/hotkeys/X11Keyboard.h"
#include "app/hotkeys/X11SelectionReader.h"

#include <QClipboard>
#include <QGuiApplication>

namespace qvn {

std::unique_ptr<SelectionReader> SelectionReader::create() {
    // XWayland would show only what other X11 programs selected
    if (desktopSession() == DesktopSession::Wayland)
        return std::make_unique<WaylandSelectionReader>();
    // Asked after the Wayland check because a program under XWayland has an X connection too.
    if (xcb_connection_t* conn = x11::qtConnection())
        return std::make_unique<X11SelectionReader>(conn);
    return std::make_unique<ClipboardSelectionReader>();
}

QString ClipboardSelectionReader::selectedText() {
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

} // namespace qvn

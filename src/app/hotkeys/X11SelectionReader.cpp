/*
 * Reads the user's selection by trying cheap sources first: the PRIMARY text, then a faked copy
 * into the focused window. The copy runs asynchronously in another program, so the keys are sent
 * first and a nested event loop then waits for Qt to report new clipboard contents. The
 * clipboard's earlier text is the answer whenever the copy is skipped or brings nothing.
 */
#include "app/hotkeys/X11SelectionReader.h"

#include "app/hotkeys/TerminalWindows.h"
#include "app/hotkeys/X11Keyboard.h"

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <X11/keysym.h>

namespace qvn {

QString X11SelectionReader::selectedText() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString primary = clipboard->text(QClipboard::Selection);
    if (!primary.trimmed().isEmpty())
        return primary;

    // Read before the keys are faked, because a successful copy replaces it.
    const QString previous = clipboard->text(QClipboard::Clipboard);
    const x11::WindowClass focused = x11::focusedWindowClass(conn);
    // In a terminal Ctrl+C usually interrupts the running program instead of copying.
    if (isTerminalWindowClass(focused.instance, focused.className))
        return previous;
    if (!sendCopyShortcut() || !waitForClipboardChange())
        return previous;
    return clipboard->text(QClipboard::Clipboard);
}

bool X11SelectionReader::sendCopyShortcut() {
    const xcb_keycode_t ctrl = x11::keycodeFor(conn, XK_Control_L);
    const xcb_keycode_t c = x11::keycodeFor(conn, XK_c);
    if (!x11::hasXTest(conn) || ctrl == 0 || c == 0)
        return false;
    x11::fakeKey(conn, ctrl, true);
    x11::fakeKey(conn, c, true);
    x11::fakeKey(conn, c, false);
    x11::fakeKey(conn, ctrl, false);
    // xcb buffers requests; unflushed, the keys might not reach the server before the wait begins.
    xcb_flush(conn);
    return true;
}

bool X11SelectionReader::waitForClipboardChange() {
    // Qt learns of a new clipboard owner from X events, so the wait must let those in; the
    // user's own input stays queued until the dial is done.
    bool changed = false;
    QEventLoop loop;
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &loop, [&] {
        changed = true;
        loop.quit();
    });
    QTimer::singleShot(CopyWaitMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return changed;
}

} // namespace qvn

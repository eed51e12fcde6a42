/*
 * Wraps the X requests for finding Qt's connection, turning virtual keys into keycodes, faking
 * keys and naming the focused window. The functions keep no state of their own; qtConnection()
 * supplies the connection that the others take. A key goes through keysymForVirtualKey() and then
 * keycodeFor(), with 0 meaning none at both steps. Queries wait for the server's reply and report
 * a failed one as an empty value, 0 or XCB_NONE.
 */
#include "app/hotkeys/X11Keyboard.h"

#include <QGuiApplication>

#include <X11/keysym.h>
#include <cstdlib>
#include <memory>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

namespace qvn::x11 {

namespace {

// xcb hands out replies allocated with malloc.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T> using Reply = std::unique_ptr<T, FreeDeleter>;

struct KeySymbolsDeleter {
    void operator()(xcb_key_symbols_t* s) const { xcb_key_symbols_free(s); }
};

xcb_window_t parentOf(xcb_connection_t* conn, xcb_window_t window) {
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(conn, xcb_query_tree(conn, window), nullptr));
    return tree ? tree->parent : XCB_NONE;
}

xcb_window_t childUnderPointer(xcb_connection_t* conn, xcb_window_t window) {
    Reply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(conn, xcb_query_pointer(conn, window), nullptr));
    return pointer ? pointer->child : XCB_NONE;
}

} // namespace

// Null without an application object or on a platform other than xcb; callers choose their
// fallback by it. The connection belongs to Qt and must not be closed.
xcb_connection_t* qtConnection() {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* conn) {
    return xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
}

uint32_t keysymForVirtualKey(int virtualKey) {
    constexpr int vkF1 = 112;
    constexpr int vkF12 = 123;
    if (virtualKey < vkF1 || virtualKey > vkF12)
        return 0;
    // For F8, 119 - 112 = 7, and XK_F1 + 7 is XK_F8, as the function keysyms are consecutive.
    return XK_F1 + uint32_t(virtualKey - vkF1);
}

xcb_keycode_t keycodeFor(xcb_connection_t* conn, uint32_t keysym) {
    std::unique_ptr<xcb_key_symbols_t, KeySymbolsDeleter> symbols(xcb_key_symbols_alloc(conn));
    if (!symbols)
        return 0;
    Reply<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(symbols.get(), keysym));
    // A keysym can sit on several keys; the first is taken. 0 is free as a failure value because X
    // keycodes start at 8.
    return codes ? codes.get()[0] : 0;
}

uint16_t numLockMask(xcb_connection_t* conn) {
    const xcb_keycode_t numLock = keycodeFor(conn, XK_Num_Lock);
    // Unused slots of the modifier table hold 0, so a missing NumLock key must leave here or it
    // would match one of them.
    if (numLock == 0)
        return 0;
    Reply<xcb_get_modifier_mapping_reply_t> map(
        xcb_get_modifier_mapping_reply(conn, xcb_get_modifier_mapping(conn), nullptr));
    if (!map)
        return 0;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map.get());
    const int perModifier = map->keycodes_per_modifier;
    // The table has eight rows, one per modifier bit. NumLock in row 4 gives 1 << 4 = 16, which is
    // Mod2.
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            if (codes[modifier * perModifier + i] == numLock)
                return uint16_t(1u << modifier);
        }
    }
    return 0;
}

bool hasXTest(xcb_connection_t* conn) {
    // xcb owns this cached record, so it must not go into a Reply, which would free it.
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(conn, &xcb_test_id);
    return ext && ext->present;
}

void fakeKey(xcb_connection_t* conn, xcb_keycode_t keycode, bool press) {
    // Only queues the request; the caller has to flush, and must have checked hasXTest() first.
    xcb_test_fake_input(conn, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME,
                        XCB_NONE, 0, 0, 0);
}

WindowClass windowClass(xcb_connection_t* conn, xcb_window_t window) {
    Reply<xcb_get_property_reply_t> prop(xcb_get_property_reply(
        conn, xcb_get_property(conn, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
        nullptr));
    if (!prop || prop->type != XCB_ATOM_STRING || prop->format != 8)
        return {};
    // Two NUL-terminated strings: instance, then class.
    const QByteArray value(static_cast<const char*>(xcb_get_property_value(prop.get())),
                           xcb_get_property_value_length(prop.get()));
    // The value "xterm", NUL, "XTerm", NUL yields both names; value() gives an empty one where a
    // part is missing.
    const QList<QByteArray> parts = value.split('\0');
    return {QString::fromLocal8Bit(parts.value(0)), QString::fromLocal8Bit(parts.value(1))};
}

WindowClass focusedWindowClass(xcb_connection_t* conn) {
    Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));
    if (!focus || focus->focus == XCB_NONE)
        return {};
    const xcb_window_t root = rootWindow(conn);
    if (focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus->focus == root) {
        // Keys go to the window under the pointer; its WM_CLASS may sit on a client window
        // inside a window-manager frame, so look downwards.
        for (xcb_window_t w = childUnderPointer(conn, root); w != XCB_NONE;
             w = childUnderPointer(conn, w)) {
            if (WindowClass c = windowClass(conn, w); !c.isEmpty())
                return c;
        }
        return {};
    }
    // The focus may be on an inner window without WM_CLASS, so look upwards until a window has
    // one, stopping before the root.
    for (xcb_window_t w = focus->focus; w != XCB_NONE && w != root; w = parentOf(conn, w)) {
        if (WindowClass c = windowClass(conn, w); !c.isEmpty())
            return c;
    }
    return {};
}

} // namespace qvn::x11

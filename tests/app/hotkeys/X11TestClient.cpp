/*
 * Drives a separate xcb connection to the display so that tests can act on the server from outside
 * the tested code. If connecting fails, conn stays null, so check isValid() before calling
 * anything else. Faked keys, ungrabbing and clearing the selection end in sync(), so the server
 * has processed them when the call returns.
 */
#include "X11TestClient.h"

#include "app/hotkeys/X11Keyboard.h"

#include <cstdlib>

namespace qvn::test {

X11TestClient::X11TestClient() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    // xcb_connect() returns a connection object even on failure, and that too must be released
    // with xcb_disconnect().
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    conn = c;
    root = x11::rootWindow(conn);
}

X11TestClient::~X11TestClient() {
    if (conn)
        xcb_disconnect(conn);
}

void X11TestClient::fake(uint32_t keysym, bool press) {
    x11::fakeKey(conn, x11::keycodeFor(conn, keysym), press);
    sync();
}

void X11TestClient::press(uint32_t keysym) {
    fake(keysym, true);
}

void X11TestClient::release(uint32_t keysym) {
    fake(keysym, false);
}

void X11TestClient::tap(uint32_t keysym) {
    press(keysym);
    release(keysym);
}

bool X11TestClient::grabKey(uint32_t keysym, uint16_t modifiers) {
    const xcb_void_cookie_t cookie =
        xcb_grab_key_checked(conn, 0, root, modifiers, x11::keycodeFor(conn, keysym),
                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    // Waits for the server's verdict; null means the grab was granted.
    xcb_generic_error_t* error = xcb_request_check(conn, cookie);
    std::free(error);
    return error == nullptr;
}

void X11TestClient::ungrabAll() {
    // XCB_GRAB_ANY with XCB_MOD_MASK_ANY releases this client's key grabs on the root window in
    // one request, whatever their key and modifiers.
    xcb_ungrab_key(conn, XCB_GRAB_ANY, root, XCB_MOD_MASK_ANY);
    sync();
}

uint16_t X11TestClient::modifierState() {
    xcb_query_pointer_reply_t* reply =
        xcb_query_pointer_reply(conn, xcb_query_pointer(conn, root), nullptr);
    // A failed query reads as no modifiers held.
    const uint16_t mask = reply ? reply->mask : 0;
    std::free(reply);
    return mask;
}

void X11TestClient::clearPrimary() {
    xcb_set_selection_owner(conn, XCB_NONE, XCB_ATOM_PRIMARY, XCB_CURRENT_TIME);
    sync();
}

void X11TestClient::sync() {
    // A round trip: everything sent before has reached the server.
    std::free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));
}

} // namespace qvn::test

#pragma once

#include <QString>

#include <xcb/xcb.h>

namespace qvn::test {

// A second X client inside a test: types on the keyboard through XTEST, holds key grabs and
// clears selections, as another program on the desktop would.
class X11TestClient {
public:
    X11TestClient();
    ~X11TestClient();
    X11TestClient(const X11TestClient&) = delete;
    X11TestClient& operator=(const X11TestClient&) = delete;

    bool isValid() const { return conn != nullptr; }

    void press(uint32_t keysym);
    void release(uint32_t keysym);
    void tap(uint32_t keysym);
    // Tries a passive grab of the key with these modifiers; false on BadAccess.
    bool grabKey(uint32_t keysym, uint16_t modifiers);
    void ungrabAll();
    // Current modifier and lock state of the keyboard.
    uint16_t modifierState();
    // Leaves the PRIMARY selection without owner.
    void clearPrimary();

private:
    void fake(uint32_t keysym, bool press);
    void sync();

    xcb_connection_t* conn = nullptr;
    xcb_window_t root = XCB_NONE;
};

} // namespace qvn::test

#pragma once

namespace qvn {

// Shows that a long step is under way, for the lifetime of a WaitCursor. The program installs
// the wait cursor of its windows; without one (tools, tests) nothing is shown.
class WaitCursorHook {
public:
    virtual ~WaitCursorHook() = default;
    virtual void begin() = 0;
    virtual void end() = 0;
};

// Installs `hook` (not owned) and returns the previous one; nullptr shows nothing.
WaitCursorHook* setWaitCursorHook(WaitCursorHook* hook);

class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    // The hook that began, so a hook changed meanwhile is not asked to end what it never began.
    WaitCursorHook* hook;
};

} // namespace qvn

/*
 * Holds the one installed hook and gives each WaitCursor's begin a matching end on the same hook,
 * which must therefore outlive the cursor.
 */
#include "base/WaitCursor.h"

namespace qvn {

namespace {
WaitCursorHook* installed = nullptr;
} // namespace

WaitCursorHook* setWaitCursorHook(WaitCursorHook* hook) {
    WaitCursorHook* previous = installed;
    installed = hook;
    return previous;
}

WaitCursor::WaitCursor()
    : hook(installed) {
    if (hook)
        hook->begin();
}

WaitCursor::~WaitCursor() {
    if (hook)
        hook->end();
}

} // namespace qvn

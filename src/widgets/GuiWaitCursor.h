#pragma once

#include "base/WaitCursor.h"

namespace qvn {

// The wait cursor over every window of the program (only where there is a GUI).
class GuiWaitCursor : public WaitCursorHook {
public:
    void begin() override;
    void end() override;
};

} // namespace qvn

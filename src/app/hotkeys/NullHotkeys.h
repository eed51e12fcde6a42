#pragma once

#include "app/hotkeys/GlobalHotkeys.h"

namespace qvn {

// Global hotkeys where there are none (Wayland, offscreen): registers nothing, says why.
class NullHotkeys : public GlobalHotkeys {
    Q_OBJECT
public:
    using GlobalHotkeys::GlobalHotkeys;

    bool registerKey(int id, int virtualKey) override;
    void unregisterKey(int id) override;
    QString unavailableReason() const override;
};

} // namespace qvn

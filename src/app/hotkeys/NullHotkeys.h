#pragma once

#include "app/hotkeys/GlobalHotkeys.h"

namespace qvn {

// Global hotkeys where the program cannot have them (a Wayland session, offscreen): registers
// nothing, says why.
class NullHotkeys : public GlobalHotkeys {
    Q_OBJECT
public:
    NullHotkeys(QString reason, QObject* parent = nullptr);

    bool registerKey(int id, int virtualKey) override;
    void unregisterKey(int id) override;
    QString unavailableReason() const override;

    // The reason on a Wayland session, where the desktop's own shortcuts take the keys' place.
    static QString waylandReason();
    // The reason on any other platform without X11 (`platform` as Qt names it).
    static QString noX11Reason(const QString& platform);

private:
    QString m_reason;
};

} // namespace qvn

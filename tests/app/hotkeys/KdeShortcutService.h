#pragma once

#include "PrivateSessionBus.h"

#include <QProcess>
#include <QString>

namespace qvn::test {

// KDE's global shortcut service (kglobalaccel5) on a session bus of the test's own. On the test's
// X server it sees keys through X11 grabs, so xdotool presses reach it.
class KdeShortcutService {
public:
    ~KdeShortcutService();

    // Empty when the bus and the service run; else why not.
    QString start();
    QString busAddress() const { return m_bus.address(); }

private:
    PrivateSessionBus m_bus;
    QProcess m_service;
};

} // namespace qvn::test

/*
 * Tries the session's declared type first, compared in lower case; a value naming neither kind,
 * such as "tty", falls through to the display variables, where an empty one counts as unset.
 */
#include "app/hotkeys/DesktopSession.h"

namespace qvn {

DesktopSession desktopSession(const QProcessEnvironment& env) {
    const QString type = env.value(QStringLiteral("XDG_SESSION_TYPE")).toLower();
    if (type == QLatin1String("wayland"))
        return DesktopSession::Wayland;
    if (type == QLatin1String("x11"))
        return DesktopSession::X11;
    if (!env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty())
        return DesktopSession::Wayland;
    if (!env.value(QStringLiteral("DISPLAY")).isEmpty())
        return DesktopSession::X11;
    return DesktopSession::None;
}

} // namespace qvn

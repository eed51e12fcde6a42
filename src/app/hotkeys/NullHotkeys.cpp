/*
 * Takes the place of a working implementation: registerKey() refuses whatever it is given,
 * activated() is never emitted, and unavailableReason() returns the text passed to the
 * constructor, for which the two static functions supply the wording.
 */
#include "app/hotkeys/NullHotkeys.h"

namespace qvn {

NullHotkeys::NullHotkeys(QString reason, QObject* parent)
    : GlobalHotkeys(parent)
    , m_reason(std::move(reason)) {}

bool NullHotkeys::registerKey(int, int) {
    return false;
}

void NullHotkeys::unregisterKey(int) {}

QString NullHotkeys::unavailableReason() const {
    return m_reason;
}

QString NullHotkeys::waylandReason() {
    return QStringLiteral("Auf einer Wayland-Sitzung kann Quorvin Wähltaste und Alarmtaste nicht "
                          "selbst belegen. Unter \"User Settings\" → \"Tasten\" richten Sie ein "
                          "Tastenkürzel der Arbeitsumgebung ein, das \"quorvin --dial-selection\" "
                          "ausführt.");
}

QString NullHotkeys::noX11Reason(const QString& platform) {
    // The platform name replaces %1, so on "offscreen" the text reads "(offscreen)".
    return QStringLiteral("Globale Tastenkürzel sind auf dieser Oberfläche (%1) nicht verfügbar: "
                          "Wähltaste und Alarmtaste bleiben ohne Wirkung.")
        .arg(platform);
}

} // namespace qvn

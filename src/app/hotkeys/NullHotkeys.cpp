/*
 * Refuses every key, so there is nothing to release, and names the Qt platform in the reason, for
 * example "wayland".
 */
#include "app/hotkeys/NullHotkeys.h"

#include <QGuiApplication>

namespace qvn {

bool NullHotkeys::registerKey(int, int) {
    return false;
}

void NullHotkeys::unregisterKey(int) {}

QString NullHotkeys::unavailableReason() const {
    return QStringLiteral("Globale Tastenkürzel sind auf dieser Oberfläche (%1) nicht verfügbar: "
                          "Wähltaste und Alarmtaste bleiben ohne Wirkung.")
        .arg(QGuiApplication::platformName());
}

} // namespace qvn

/*
 * Formats device descriptions for the log and chooses the bus implementation that delivers the
 * devices.
 */
#include "lumisig/HidBus.h"

#include "lumisig/HidrawBus.h"
#include "lumisig/SimulatedHidBus.h"

#include <QDir>

namespace lumisig {

QString deviceIds(const HidDeviceInfo& info) {
    // Pads each ID to four lower-case hex digits: 0x4d8 becomes 04d8.
    return QString::asprintf("VID=%.4x PID=%.4x", info.vendorId, info.productId);
}

QString deviceDescription(const HidDeviceInfo& info) {
    return QStringLiteral("Device ") + deviceIds(info) + QStringLiteral(" (Serial=") +
           info.serialNumber + QLatin1Char(')');
}

std::unique_ptr<HidBus> HidBus::create(QObject* parent) {
    const QString simulated = qEnvironmentVariable("LUMISIG_SIMULATED_HID");
    // A variable naming a folder that does not exist falls through to the real bus.
    if (!simulated.isEmpty() && QDir(simulated).exists())
        return std::make_unique<SimulatedHidBus>(simulated, parent);
    return std::make_unique<HidrawBus>(parent);
}

} // namespace lumisig

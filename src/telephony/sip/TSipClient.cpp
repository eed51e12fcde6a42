/*
 * Looks up a device name by exact, case-sensitive match.
 */
#include "telephony/sip/TSipClient.h"

namespace qvn {

int waveDeviceIndex(const QStringList& devices, const QString& name) {
    return devices.indexOf(name);
}

} // namespace qvn

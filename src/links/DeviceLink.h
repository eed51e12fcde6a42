#pragma once

#include <QString>

namespace qvn {

// What the controller asks of every device link (TAPI, STAP, SIP). Operations return 0 on
// success, -1 after an error and -2 when the device is not available.
class DeviceLink {
public:
    virtual ~DeviceLink() = default;
    virtual int ActivateDevice() = 0;
    virtual int DeactivateDevice() = 0;
    // Dials a number already in dial form.
    virtual int DialNumber(const QString& number) = 0;
    // Picks up the call ringing at `extension` (dial form).
    virtual int PickupNumber(const QString& extension) = 0;
};

} // namespace qvn

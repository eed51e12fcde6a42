#pragma once

#include <QString>

namespace qvn {

// The hotkeys as the "Tasten" and "Kollegen" pages set them.
class HotkeySettings {
public:
    virtual ~HotkeySettings() = default;
    // The dial key's code (F1 is 112); throws when the stored code is not a number.
    virtual int dialKeyCode() const = 0;
    // The dial key as the desktop names it ("F8").
    virtual QString dialKeyName() const = 0;
    // Whether help alarms are active, so that the alarm key counts.
    virtual bool alarmsActive() const = 0;
    // The alarm key's code; throws when the stored code is not a number.
    virtual int alarmKeyCode() const = 0;
};

} // namespace qvn

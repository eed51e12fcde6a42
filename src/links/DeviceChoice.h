#pragma once

namespace qvn {

// The device chosen on the settings page ("Device" → CBDeviceSteuerung), by its item index.
enum class DeviceChoice { None = -1, Tapi = 0, Stap = 1, UaCsta = 2, Sip = 3 };

// The choice of item `index`; an index outside the list is no choice.
inline DeviceChoice deviceChoiceFromIndex(int index) {
    return index >= 0 && index <= 3 ? DeviceChoice(index) : DeviceChoice::None;
}

} // namespace qvn

#pragma once

#include "callwindow/contact/PresentationSettings.h"

#include <QString>

namespace qvn {

// What the call window reads from the settings, at the moment it needs it.
class CallWindowSettings : public PresentationSettingsSource {
public:
    // What Enter in the dial field presses (CBShortkey), a TCallWindowForm::EnterAction.
    virtual int enterActionChoice() const = 0;
    // The chosen style's name (StyleComboBox); empty before one is chosen.
    virtual QString styleName() const = 0;
    // The text of the call-back e-mail with its placeholders (MemoMailText).
    virtual QString callBackMailText() const = 0;
    // The signal light: shown in the status bar when switched on, with its state (-1 offline).
    virtual bool busylightEnabled() const = 0;
    virtual int lightStatus() const = 0;
};

} // namespace qvn

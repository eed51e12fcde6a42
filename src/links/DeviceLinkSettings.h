#pragma once

#include "links/DeviceChoice.h"
#include "links/sip/TFLinkSip.h"
#include "telephony/stap/StapSettings.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QWidget;

namespace qvn {

class TRadioGroup;

// What the device links read from the settings, at the moment they need it.
class DeviceLinkSettings : public StapSettingsSource {
public:
    virtual DeviceChoice deviceChoice() const = 0;
    // The softphone as second device beside TAPI or STAP (CBSip).
    virtual bool softphoneAsSecondDevice() const = 0;
    // Until the first start is set up, no device is activated.
    virtual bool isFirstStart() const = 0;
};

// The settings window's controls that the links drive themselves: TAPI fills the line list,
// the softphone its audio device lists, and every link writes its debug memo while its box is
// checked.
struct DeviceLinkControls {
    // The window the links' debug log windows belong to (the settings window).
    QPointer<QWidget> window;
    QPointer<QComboBox> tapiLine;
    QPointer<TRadioGroup> tapiConferenceMode;
    QPointer<QCheckBox> debugTapi;
    QPointer<QCheckBox> debugStap;
    QPointer<QCheckBox> debugSip;
    SipSettingsControls sip;
};

} // namespace qvn

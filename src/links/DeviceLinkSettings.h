#pragma once

#include "links/DeviceChoice.h"
#include "links/LinkActions.h"
#include "telephony/stap/StapSettings.h"

#include <QStringList>

namespace qvn {

// The softphone's account as the settings hold it (texts as typed; the password from the
// credential store).
struct SipAccountSettings {
    QString server;
    QString user;
    QString password;
    QString proxy;
    QString extension;
};

// The audio devices chosen for the softphone, by name; "Default" or empty: the default device.
struct SipAudioSettings {
    QString waveOut;
    QString waveIn;
    QString waveRing;
};

// The desk phone on the telephone system: its address ("host" or "host:port"), the user's
// extension, the credentials (the password from the credential store), and whether the phone
// takes uaCSTA commands.
struct DeskPhoneSettings {
    QString server;
    QString extension;
    QString user;
    QString password;
    bool takesUaCsta = false;
};

// What the device links read from the settings, as values, at the moment they need them. The
// links never see a control: what the settings window shows of them (the line list, the
// softphone's devices, the debug lines) they report by signals.
class DeviceLinkSettings : public StapSettingsSource {
public:
    virtual DeviceChoice deviceChoice() const = 0;
    // The softphone as second device beside TAPI or STAP (CBSip).
    virtual bool softphoneAsSecondDevice() const = 0;
    // Until the first start is set up, no device is activated.
    virtual bool isFirstStart() const = 0;
    // The TAPI lines the settings list (empty until a link reported them) and the chosen one
    // (-1: none).
    virtual QStringList tapiLineNames() const = 0;
    virtual int tapiLineIndex() const = 0;
    // The "Konferenz-Modus": "Transfer" or "MakeCall".
    virtual QString tapiConferenceMode() const = 0;
    virtual SipAccountSettings sipAccount() const = 0;
    virtual SipAudioSettings sipAudio() const = 0;
    virtual DeskPhoneSettings deskPhone() const { return {}; }
    // The link's " Debug" box is checked: it reports its debug lines.
    virtual bool debugging(LinkKind kind) const = 0;
};

} // namespace qvn

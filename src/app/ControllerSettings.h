#pragma once

#include "app/HotkeySettings.h"
#include "app/UpdateSettings.h"
#include "app/settings/SettingsPages.h"
#include "base/NumberTranslator.h"
#include "callwindow/CallWindowSettings.h"
#include "data/DataSettings.h"
#include "links/DeviceLinkSettings.h"

namespace qvn {

// Every part of the program reads its settings through here: the live controls of the settings
// pages at the moment a setting is needed, so a change is in effect at once and "Übernehmen"
// only stores it.
class ControllerSettings : public DialingSettings,
                           public DataSettings,
                           public DeviceLinkSettings,
                           public CallWindowSettings,
                           public HotkeySettings,
                           public UpdateSettings {
public:
    explicit ControllerSettings(const SettingsPages& pages);

    DialingRules dialingRules() const override;
    QString retentionDaysText() const override;
    StapSettings stapSettings() const override;
    DeviceChoice deviceChoice() const override;
    bool softphoneAsSecondDevice() const override;
    bool isFirstStart() const override;
    QStringList tapiLineNames() const override;
    int tapiLineIndex() const override;
    QString tapiConferenceMode() const override;
    SipAccountSettings sipAccount() const override;
    SipAudioSettings sipAudio() const override;
    DeskPhoneSettings deskPhone() const override;
    bool debugging(LinkKind kind) const override;
    int enterActionChoice() const override;
    QString styleName() const override;
    QString callBackMailText() const override;
    bool busylightEnabled() const override;
    int lightStatus() const override { return LightStatus; }
    PresentationSettings presentationSettings() const override;

    // The data folder the "Database" page names ("Relativ": inside the current user's home).
    QString dataDir() const;

    // The signal light's state: -1 offline, else its USB state.
    int LightStatus = -1;

    // What the bindings of the "Tasten", "Kollegen" and "Info" pages read
    // (ControllerSettingsPageBindings.cpp).
    int dialKeyCode() const override;
    QString dialKeyName() const override;
    bool alarmsActive() const override;
    int alarmKeyCode() const override;
    QString updateUrl() const override;

private:
    SettingsPages m_pages;
    CheckBoxPresentationSettings m_presentation;
};

} // namespace qvn

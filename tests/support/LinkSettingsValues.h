#pragma once

#include "links/DeviceLinkSettings.h"

#include <QSet>

namespace qvn::test {

// The settings of the device links as plain values a test sets, in place of the settings
// window's controls.
class LinkSettingsValues : public DeviceLinkSettings {
public:
    DeviceChoice choice = DeviceChoice::None;
    bool softphoneSecond = false;
    bool firstStart = false;
    StapSettings stap;
    QStringList tapiLines;
    int tapiLine = -1;
    QString conferenceMode = QStringLiteral("Transfer");
    SipAccountSettings account;
    SipAudioSettings audio;
    DeskPhoneSettings desk;
    QSet<LinkKind> debugged;

    // The line list as the settings window shows it once a link reported its lines: filled
    // only while empty.
    void showTapiLines(const QStringList& names) {
        if (tapiLines.isEmpty())
            tapiLines = names;
    }
    void setDebugging(LinkKind kind, bool on) {
        if (on)
            debugged.insert(kind);
        else
            debugged.remove(kind);
    }

    DeviceChoice deviceChoice() const override { return choice; }
    bool softphoneAsSecondDevice() const override { return softphoneSecond; }
    bool isFirstStart() const override { return firstStart; }
    StapSettings stapSettings() const override { return stap; }
    QStringList tapiLineNames() const override { return tapiLines; }
    int tapiLineIndex() const override { return tapiLine; }
    QString tapiConferenceMode() const override { return conferenceMode; }
    SipAccountSettings sipAccount() const override { return account; }
    SipAudioSettings sipAudio() const override { return audio; }
    DeskPhoneSettings deskPhone() const override { return desk; }
    bool debugging(LinkKind kind) const override { return debugged.contains(kind); }
};

} // namespace qvn::test

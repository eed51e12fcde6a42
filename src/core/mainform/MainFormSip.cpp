// The softphone on the controller: creating and freeing it as the chosen or the second device,
// and the SIP tab's buttons.
#include "core/mainform/TMainForm.h"

#include "core/Prompter.h"
#include "core/settings/PageAudio.h"
#include "core/settings/PageDevice.h"
#include "links/sip/LinphoneSipClient.h"
#include "links/sip/TFLinkSip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace qvn {

TFLinkSip* TMainForm::linkSip() const {
    return static_cast<TFLinkSip*>(FLinkSip);
}

std::unique_ptr<TSipClient> TMainForm::createSipClient() const {
    if (makeSipClient)
        return makeSipClient();
    return std::make_unique<LinphoneSipClient>();
}

// The account comes from the SIP tab (the password from the credential store, through its
// edit), the devices from the audio page.
void TMainForm::createSipLink() {
    if (FLinkSip)
        return;
    SipSettingsControls settings;
    settings.server = pageDevice->EdiSipServer;
    settings.user = pageDevice->EdiSipUser;
    settings.password = pageDevice->EdiSipPasswort;
    settings.proxy = pageDevice->EdiSipProxy;
    settings.extension = pageDevice->EdiSipExtension;
    settings.waveOut = pageAudio->CBWaveOutDevice;
    settings.waveIn = pageAudio->CBWaveInDevice;
    settings.waveRing = pageAudio->CBWaveRingDevice;
    FLinkSip =
        new TFLinkSip(createSipClient(), settings,
                      findChild<QCheckBox*>(QStringLiteral("CBDebugDeviceSip")), dataModule, this);
}

void TMainForm::connectSipControls() {
    connect(pageDevice->ButSipRegister, &QPushButton::clicked, this, [this] {
        if (FLinkSip)
            FLinkSip->ActivateDevice();
    });
    connect(pageDevice->ButSipUnregister, &QPushButton::clicked, this, [this] {
        if (FLinkSip)
            FLinkSip->DeactivateDevice();
    });
}

// The SIP device chosen: the softphone is created and registered unless it runs already.
void TMainForm::switchToSipDevice() {
    if (FLinkSip)
        return;
    createSipLink();
    FLinkSip->ActivateDevice();
}

// The softphone beside TAPI or STAP.
void TMainForm::CBSipClick(bool checked) {
    if (deviceIndex() == 3)
        return;
    if (checked && FLinkSip)
        return;
    guarded([this, checked] {
        if (checked) {
            createSipLink();
            FLinkSip->ActivateDevice();
        } else {
            freeLink(FLinkSip);
        }
    });
    Q_EMIT deviceLinksChanged();
}

} // namespace qvn

/*
 * Answers each settings question by reading the widgets of the settings pages at the time of the
 * call, so there is no cached value to refresh. Values are returned as copies: a caller that keeps
 * one does not see later edits and has to ask again. deviceLinkControls differs, as it hands out
 * the widgets themselves. Text fields are passed on as typed, without trimming or checking.
 */
#include "app/ControllerSettings.h"

#include "app/settings/PageAudio.h"
#include "app/settings/PageBusylight.h"
#include "app/settings/PageDatabase.h"
#include "app/settings/PageDevice.h"
#include "app/settings/PageLocalSettings.h"
#include "app/settings/PageUserSettings.h"
#include "base/AppPaths.h"
#include "widgets/RadioGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace qvn {

// Copies the set of page pointers, not the pages, which must outlive this object. m_presentation
// is built from m_pages, so m_pages has to stay declared before it.
ControllerSettings::ControllerSettings(const SettingsPages& settingsPages)
    : m_pages(settingsPages)
    , m_presentation(m_pages.userSettings->CBShowCallMessageWindow,
                     m_pages.userSettings->CBKontaktSuchen, m_pages.userSettings->CBBackToCallLog) {
}

DialingRules ControllerSettings::dialingRules() const {
    const PageLocalSettings* p = m_pages.localSettings;
    DialingRules rules;
    rules.countryCode = p->EdiCountryCode->text();
    rules.prefixInternational = p->EdiPrefixInternational->text();
    rules.prefixNational = p->EdiPrefixNational->text();
    rules.areaCode = p->EdiAreaCode->text();
    rules.baseNumber = p->EdiBaseNumber->text();
    rules.outsideLineDigit = p->EdiAmtskennziffer->text();
    // The digit count stays text too, so an empty or non-numeric entry reaches the user of the
    // rules unchanged.
    rules.digitCount = p->EdiAnzahlZiffern->text();
    return rules;
}

QString ControllerSettings::retentionDaysText() const {
    return m_pages.database->EdiBestandAnzahlTage->text();
}

StapSettings ControllerSettings::stapSettings() const {
    // The four values are matched by position, so their order must follow the fields of
    // StapSettings.
    return {m_pages.device->EdiHost->text(), m_pages.device->EdiPort->text(),
            m_pages.device->EdiBefehlStap->text(), m_pages.localSettings->EdiNst->text()};
}

DeviceChoice ControllerSettings::deviceChoice() const {
    // Without a selection the index is -1 and goes to deviceChoiceFromIndex as it is.
    return deviceChoiceFromIndex(m_pages.device->CBDeviceSteuerung->currentIndex());
}

bool ControllerSettings::softphoneAsSecondDevice() const {
    return m_pages.device->CBSip->isChecked();
}

bool ControllerSettings::isFirstStart() const {
    return m_pages.userSettings->CBFirstStartup->isChecked();
}

int ControllerSettings::enterActionChoice() const {
    // Callers must be ready for -1, the index when nothing is selected.
    return m_pages.userSettings->CBShortkey->currentIndex();
}

QString ControllerSettings::styleName() const {
    return m_pages.userSettings->StyleComboBox->currentText();
}

QString ControllerSettings::callBackMailText() const {
    return m_pages.userSettings->MemoMailText->toPlainText();
}

bool ControllerSettings::busylightEnabled() const {
    return m_pages.busylight->CBBusylight->isChecked();
}

PresentationSettings ControllerSettings::presentationSettings() const {
    return m_presentation.presentationSettings();
}

QString ControllerSettings::dataDir() const {
    // A negative group index such as -1 is raised to 0 before the cast, so a missing choice counts
    // as mode 0.
    return computeDataDir(m_pages.database->EdiDirectoryDB->text(),
                          DirectoryMode(qMax(0, m_pages.database->RGDirectoryDB->itemIndex())),
                          paths::homePath());
}

DeviceLinkControls ControllerSettings::deviceLinkControls(QWidget* window) const {
    DeviceLinkControls controls;
    controls.window = window;
    controls.tapiLine = m_pages.device->CBTapiLine;
    controls.tapiConferenceMode = m_pages.device->RGTapiKonferenz;
    // These three are looked up by object name: renaming such a check box still compiles but gives
    // a null pointer here.
    controls.debugTapi = m_pages.device->findChild<QCheckBox*>(QStringLiteral("CBDebugDeviceTapi"));
    controls.debugStap = m_pages.device->findChild<QCheckBox*>(QStringLiteral("CBDebugDeviceStap"));
    controls.debugSip = m_pages.device->findChild<QCheckBox*>(QStringLiteral("CBDebugDeviceSip"));
    controls.sip.server = m_pages.device->EdiSipServer;
    controls.sip.user = m_pages.device->EdiSipUser;
    controls.sip.password = m_pages.device->EdiSipPasswort;
    controls.sip.proxy = m_pages.device->EdiSipProxy;
    controls.sip.extension = m_pages.device->EdiSipExtension;
    controls.sip.waveOut = m_pages.audio->CBWaveOutDevice;
    controls.sip.waveIn = m_pages.audio->CBWaveInDevice;
    controls.sip.waveRing = m_pages.audio->CBWaveRingDevice;
    return controls;
}

} // namespace qvn

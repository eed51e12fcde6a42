/*
 * Turns the current contents of the settings pages' controls into the plain values and structs
 * that the settings interfaces promise. Nothing is cached: each call reads the widgets again, so
 * two calls may differ when the user edits in between. Texts are passed on as typed, without a
 * check, and the receiver has to cope with empty or odd input. As the getters touch widgets, they
 * belong on the GUI thread, and the pages must outlive this object.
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

// m_presentation is built from check boxes reached through m_pages, so m_pages must stay declared
// before it in the class, and the user settings page must already have its controls.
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
    rules.digitCount = p->EdiAnzahlZiffern->text();
    return rules;
}

QString ControllerSettings::retentionDaysText() const {
    return m_pages.database->EdiBestandAnzahlTage->text();
}

// The struct is filled by position, so the order here must follow its fields; swapped texts would
// still compile. The last value comes from the local settings page, the others from the device
// page.
StapSettings ControllerSettings::stapSettings() const {
    return {m_pages.device->EdiHost->text(), m_pages.device->EdiPort->text(),
            m_pages.device->EdiBefehlStap->text(), m_pages.localSettings->EdiNst->text()};
}

// The choice hangs on the position in the combo box, so reordering its entries means adapting
// deviceChoiceFromIndex() too.
DeviceChoice ControllerSettings::deviceChoice() const {
    return deviceChoiceFromIndex(m_pages.device->CBDeviceSteuerung->currentIndex());
}

bool ControllerSettings::softphoneAsSecondDevice() const {
    return m_pages.device->CBSip->isChecked();
}

bool ControllerSettings::isFirstStart() const {
    return m_pages.userSettings->CBFirstStartup->isChecked();
}

// This is the bare combo box index, -1 when no entry is current.
int ControllerSettings::enterActionChoice() const {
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
    // A negative index is raised to 0 before the cast, so a radio group without a choice still
    // gives a valid mode: -1 becomes 0, 1 stays 1.
    return computeDataDir(m_pages.database->EdiDirectoryDB->text(),
                          DirectoryMode(qMax(0, m_pages.database->RGDirectoryDB->itemIndex())),
                          paths::homePath());
}

// The names keep the combo box order, so tapiLineIndex() is a position in this list, or -1 when no
// line is current.
QStringList ControllerSettings::tapiLineNames() const {
    const QComboBox* lines = m_pages.device->CBTapiLine;
    QStringList names;
    for (int i = 0; i < lines->count(); ++i)
        names << lines->itemText(i);
    return names;
}

int ControllerSettings::tapiLineIndex() const {
    return m_pages.device->CBTapiLine->currentIndex();
}

QString ControllerSettings::tapiConferenceMode() const {
    // Only index 1 selects "MakeCall"; any other, no choice included, falls back to "Transfer".
    return m_pages.device->RGTapiKonferenz->itemIndex() == 1 ? QStringLiteral("MakeCall")
                                                             : QStringLiteral("Transfer");
}

// The password comes from the credential store, through its edit.
SipAccountSettings ControllerSettings::sipAccount() const {
    const PageDevice* p = m_pages.device;
    return {p->EdiSipServer->text(), p->EdiSipUser->text(), p->EdiSipPasswort->text(),
            p->EdiSipProxy->text(), p->EdiSipExtension->text()};
}

// The password comes from the credential store, through its edit.
DeskPhoneSettings ControllerSettings::deskPhone() const {
    const PageDevice* p = m_pages.device;
    return {p->EdiDeskServer->text(), p->EdiDeskExtension->text(), p->EdiDeskUser->text(),
            p->EdiDeskPasswort->text(), p->CBDeskUaCsta->isChecked()};
}

SipAudioSettings ControllerSettings::sipAudio() const {
    // Devices are passed on by their displayed names, not by their positions.
    const PageAudio* p = m_pages.audio;
    return {p->CBWaveOutDevice->currentText(), p->CBWaveInDevice->currentText(),
            p->CBWaveRingDevice->currentText()};
}

bool ControllerSettings::debugging(LinkKind kind) const {
    // debugBox() may return null for a link kind; such a kind counts as not debugging.
    const QCheckBox* box = m_pages.device->debugBox(kind);
    return box && box->isChecked();
}

} // namespace qvn

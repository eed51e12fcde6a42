/*
 * Reads the key, alarm and update settings straight from their page controls, so an edit counts at
 * the next call.
 */
#include "app/ControllerSettings.h"

#include "app/settings/PageInfo.h"
#include "app/settings/PageTethering.h"
#include "app/settings/PageUserSettings.h"
#include "base/Error.h"

#include <QCheckBox>
#include <QLineEdit>

namespace qvn {

// The code and the name shown to the user sit in separate edits, so whoever changes the key must
// set both.
int ControllerSettings::dialKeyCode() const {
    return toInteger(m_pages.userSettings->EdiHotKeyStore->text());
}

QString ControllerSettings::dialKeyName() const {
    return m_pages.userSettings->EdiHotkey->text();
}

bool ControllerSettings::alarmsActive() const {
    return m_pages.tethering->CBTethAlarmierung->isChecked();
}

int ControllerSettings::alarmKeyCode() const {
    return toInteger(m_pages.tethering->EdiAlarmKeyStore->text());
}

QString ControllerSettings::updateUrl() const {
    return m_pages.info->EdiUpdateUrl->text();
}

} // namespace qvn

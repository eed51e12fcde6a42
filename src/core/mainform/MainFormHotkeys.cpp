// The dial and alarm hotkeys: registration, the choice of keys and what a press does.
#include "core/mainform/TMainForm.h"

#include "core/Error.h"
#include "core/Prompter.h"
#include "core/hotkeys/GlobalHotkeys.h"
#include "core/hotkeys/SelectionReader.h"
#include "core/settings/PageTethering.h"
#include "core/settings/PageUserSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

namespace qvn {

namespace {
constexpr int FirstFunctionKey = 112; // F1
constexpr int NoAlarmKeyIndex = 12;   // "KEIN"

} // namespace

void TMainForm::setHotkeyLayer(std::unique_ptr<GlobalHotkeys> keys,
                               std::unique_ptr<SelectionReader> reader) {
    hotkeys = std::move(keys);
    selection = std::move(reader);
    connect(hotkeys.get(), &GlobalHotkeys::activated, this,
            [this](int id) { guarded([this, id] { hotkeyPressed(id); }); });
    registerHotkeys();
}

// The dial key at once, the alarm key 100 ms later and only while alarms are active. A key
// another program holds simply does not work.
void TMainForm::registerHotkeys() {
    guarded([this] {
        hotkeys->registerKey(DialHotkeyId, toInteger(pageUserSettings->EdiHotKeyStore->text()));
    });
    QTimer::singleShot(100, this, [this] {
        if (!hotkeys || !pageTethering->CBTethAlarmierung->isChecked())
            return;
        guarded([this] {
            hotkeys->registerKey(AlarmHotkeyId, toInteger(pageTethering->EdiAlarmKeyStore->text()));
        });
    });
}

void TMainForm::chooseDialKey(int index) {
    hotkeys->unregisterKey(DialHotkeyId);
    hotkeys->registerKey(DialHotkeyId, FirstFunctionKey + index);
    pageUserSettings->EdiHotkey->setText(QStringLiteral("F%1").arg(index + 1));
    pageUserSettings->EdiHotKeyStore->setText(QString::number(FirstFunctionKey + index));
}

// "KEIN" only releases the key; the stored code stays for the next start.
void TMainForm::chooseAlarmKey(int index) {
    hotkeys->unregisterKey(AlarmHotkeyId);
    if (index == NoAlarmKeyIndex)
        return;
    hotkeys->registerKey(AlarmHotkeyId, FirstFunctionKey + index);
    pageTethering->EdiAlarmKeyStore->setText(QString::number(FirstFunctionKey + index));
}

void TMainForm::hotkeyPressed(int id) {
    if (id == DialHotkeyId) {
        DialViaDevice(selection->selectedText(), deviceIndex());
    } else if (id == AlarmHotkeyId && pageTethering->CBTethAlarmierung->isChecked()) {
        Q_EMIT helpAlarmRequested();
    }
}

} // namespace qvn

/*
 * Registers the dial and alarm keys, follows new choices on the settings pages and turns key
 * presses into signals. A press arrives from GlobalHotkeys with the id it was registered under,
 * and pressed() tells the two keys apart by it. A dial press first fetches the selected text, in
 * the background if the reader offers that. A new choice updates the registration, the stored code
 * and the desktop shortcut together.
 */
#include "app/HotkeyBinding.h"

#include "app/DesktopShortcutBinding.h"
#include "app/HotkeySettings.h"
#include "app/hotkeys/DesktopSession.h"
#include "app/hotkeys/GlobalHotkeys.h"
#include "app/hotkeys/SelectionReader.h"
#include "app/settings/PageTethering.h"
#include "app/settings/PageUserSettings.h"
#include "base/Prompter.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFutureWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtConcurrent>

namespace qvn {

namespace {
// The entries of both key lists count from F1, so index 7 gives code 119, which is F8.
constexpr int FirstFunctionKey = 112; // F1
constexpr int NoAlarmKeyIndex = 12;   // "KEIN"
} // namespace

HotkeyBinding::HotkeyBinding(std::unique_ptr<GlobalHotkeys> globalKeys,
                             std::unique_ptr<SelectionReader> reader, PageUserSettings& userPage,
                             PageTethering& tetheringPage, const HotkeySettings& settings,
                             QObject* parent)
    : QObject(parent)
    , m_keys(std::move(globalKeys))
    , m_selection(std::move(reader))
    , m_userSettings(userPage)
    , m_tethering(tetheringPage)
    , m_settings(settings)
    , m_desktop(new DesktopShortcutBinding(userPage, settings,
                                           QCoreApplication::applicationFilePath(),
                                           QDBusConnection::sessionBus(), this)) {
    connect(m_keys.get(), &GlobalHotkeys::activated, this,
            [this](int id) { guarded([this, id] { pressed(id); }); });
    connect(m_userSettings.CBHotKey, &QComboBox::activated, this,
            [this](int index) { guarded([this, index] { chooseDialKey(index); }); });
    connect(m_tethering.CBAlarmKey, &QComboBox::activated, this,
            [this](int index) { guarded([this, index] { chooseAlarmKey(index); }); });
    connect(m_keys.get(), &GlobalHotkeys::serviceStateChanged, this, [this] {
        showServiceState();
        sayWaylandReasonOnce();
    });
    connect(m_desktop, &DesktopShortcutBinding::stateShown, this,
            &HotkeyBinding::sayWaylandReasonOnce);
    // The signals are connected above before any key is registered, so changes of the service
    // state caused by registration are not missed.
    showServiceState();
    registerKeys();
}

HotkeyBinding::~HotkeyBinding() = default;

QString HotkeyBinding::unavailableReason() const {
    if (desktopSession() == DesktopSession::Wayland)
        return {};
    return m_keys->unavailableReason();
}

// On a Wayland session: once it is known that neither the desktop's service for the keys nor
// the GNOME shortcut serves the dial key.
void HotkeyBinding::sayWaylandReasonOnce() {
    // Two independent signals lead here in either order, so all conditions are tested each time
    // and the message waits until both answers are known.
    if (desktopSession() != DesktopSession::Wayland || m_keys->unavailableReason().isEmpty() ||
        !m_desktop->stateKnown() || m_desktop->shownState().present || m_waylandReasonSaid)
        return;
    // Set before the hint is shown, so a signal that arrives meanwhile does not bring it up again.
    m_waylandReasonSaid = true;
    guarded([this] { hint(m_keys->unavailableReason()); });
}

void HotkeyBinding::showServiceState() {
    const QString state = m_keys->serviceState();
    m_userSettings.LabGlobalShortcuts->setText(state);
    m_userSettings.LabGlobalShortcuts->setVisible(!state.isEmpty());
}

// The dial key at once, the alarm key 100 ms later and only while alarms are active. A key
// another program holds simply does not work.
void HotkeyBinding::registerKeys() {
    // Each registration is guarded separately, because reading a stored code throws when it is not
    // a number. A bad dial key thus does not keep the alarm key from being tried.
    guarded([this] { m_keys->registerKey(DialHotkeyId, m_settings.dialKeyCode()); });
    QTimer::singleShot(100, this, [this] {
        // Read when the timer fires, so the setting at that moment counts.
        if (!m_settings.alarmsActive())
            return;
        guarded([this] { m_keys->registerKey(AlarmHotkeyId, m_settings.alarmKeyCode()); });
    });
}

void HotkeyBinding::chooseDialKey(int index) {
    // The old key is released first, because the new one is registered under the same id.
    m_keys->unregisterKey(DialHotkeyId);
    m_keys->registerKey(DialHotkeyId, FirstFunctionKey + index);
    m_userSettings.EdiHotkey->setText(QStringLiteral("F%1").arg(index + 1));
    m_userSettings.EdiHotKeyStore->setText(QString::number(FirstFunctionKey + index));
    // Comes after the fields are set, because the desktop entry asks for the key's name whenever
    // it needs it.
    m_desktop->dialKeyChanged();
}

// "KEIN" only releases the key; the stored code stays for the next start.
void HotkeyBinding::chooseAlarmKey(int index) {
    m_keys->unregisterKey(AlarmHotkeyId);
    // This also skips the desktop shortcut, which is therefore not told about "KEIN".
    if (index == NoAlarmKeyIndex)
        return;
    m_keys->registerKey(AlarmHotkeyId, FirstFunctionKey + index);
    m_tethering.EdiAlarmKeyStore->setText(QString::number(FirstFunctionKey + index));
    m_desktop->alarmKeyChanged();
}

void HotkeyBinding::pressed(int id) {
    if (id == DialHotkeyId) {
        // a reader that waits on another program must not hold the window
        if (auto read = m_selection->backgroundRead()) {
            auto* reading = new QFutureWatcher<QString>(this);
            // Connected before setFuture, so even a read that finishes at once is noticed.
            // deleteLater only takes effect back in the event loop, so the result can still be
            // read after it.
            connect(reading, &QFutureWatcher<QString>::finished, this, [this, reading] {
                reading->deleteLater();
                Q_EMIT dialRequested(reading->result());
            });
            reading->setFuture(QtConcurrent::run(std::move(read)));
            return;
        }
        // Reached when the reader offers no background read; the text is then fetched directly on
        // this thread.
        Q_EMIT dialRequested(m_selection->selectedText());
    } else if (id == AlarmHotkeyId && m_settings.alarmsActive()) {
        // chooseAlarmKey registers a key even while alarms are off, so the press itself must check
        // the setting.
        Q_EMIT alarmRequested();
    }
}

} // namespace qvn

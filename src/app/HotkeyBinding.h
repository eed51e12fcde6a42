#pragma once

#include <QObject>
#include <memory>

namespace qvn {

class DesktopShortcutBinding;
class GlobalHotkeys;
class HotkeySettings;
class PageTethering;
class PageUserSettings;
class SelectionReader;

// The dial and alarm hotkeys: registration with the keys `settings` read, the choice of other
// keys on the settings pages, and what a press asks for.
class HotkeyBinding : public QObject {
    Q_OBJECT
public:
    static constexpr int DialHotkeyId = 1223123123;
    static constexpr int AlarmHotkeyId = 1223123124;

    HotkeyBinding(std::unique_ptr<GlobalHotkeys> keys, std::unique_ptr<SelectionReader> reader,
                  PageUserSettings& userSettings, PageTethering& tethering,
                  const HotkeySettings& settings, QObject* parent = nullptr);
    ~HotkeyBinding() override;

    // Why global hotkeys do not work here; empty where they do. On a Wayland session it is
    // said later, once it is known that the desktop's own shortcut is not set up either.
    QString unavailableReason() const;
    DesktopShortcutBinding& desktopShortcut() const { return *m_desktop; }

Q_SIGNALS:
    // The dial key was pressed: the selected text of the active program.
    void dialRequested(const QString& text);
    // The alarm key was pressed while alarms are active.
    void alarmRequested();

private:
    void sayWaylandReasonOnce();
    void showServiceState();
    void registerKeys();
    void chooseDialKey(int index);
    void chooseAlarmKey(int index);
    void pressed(int id);

    std::unique_ptr<GlobalHotkeys> m_keys;
    std::unique_ptr<SelectionReader> m_selection;
    PageUserSettings& m_userSettings;
    PageTethering& m_tethering;
    const HotkeySettings& m_settings;
    DesktopShortcutBinding* m_desktop;
    bool m_waylandReasonSaid = false;
};

} // namespace qvn

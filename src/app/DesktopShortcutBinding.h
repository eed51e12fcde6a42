#pragma once

#include "app/hotkeys/GnomeShortcut.h"

#include <QDBusConnection>
#include <QFutureWatcher>
#include <QObject>

#include <functional>

class QLabel;
class QPushButton;

namespace qvn {

class HotkeySettings;
class PageUserSettings;
class ShortcutServices;

// One GNOME custom shortcut of Quorvin's on the "Tasten" page: its state in `label`, made and
// removed by its two buttons (never otherwise), following its key. Reading and writing run on a
// worker thread; one at a time.
class DesktopShortcutEntry : public QObject {
    Q_OBJECT
public:
    struct Look {
        QString entry;    // the entry's folder among GNOME's custom shortcuts ("quorvin-dial")
        QString name;     // its name in GNOME's settings
        QString caption;  // which key, for the page ("Wähltaste")
        QString argument; // what the program is started with ("--dial-selection")
        QLabel* label;
        QPushButton* create;
        QPushButton* remove;
    };
    // `key` names the key as the desktop does ("F8"); it is asked whenever it is needed.
    DesktopShortcutEntry(Look look, QString program, std::function<QString()> key,
                         QObject* parent = nullptr);
    // The key changed: an entry that exists follows it.
    void keyChanged();
    // What the page shows; read at start, so not known at once.
    const GnomeShortcut::State& shownState() const { return m_shown; }
    bool stateKnown() const { return m_known; }

Q_SIGNALS:
    // The entry's state was read or changed and is shown on the page.
    void stateShown();

private:
    void run(std::function<GnomeShortcut::State(const GnomeShortcut&)> step);
    void create();
    void show(const GnomeShortcut::State& state);

    Look m_look;
    QString m_program;
    std::function<QString()> m_key;
    GnomeShortcut m_gnome;
    QFutureWatcher<GnomeShortcut::State> m_step;
    bool m_followKey = false; // the key changed while a step ran
    bool m_known = false;     // the state was read
    GnomeShortcut::State m_shown;
};

// The "Tasten" page's part for the desktop's own keyboard shortcuts: the GNOME custom shortcuts
// that run "quorvin --dial-selection" on the dial key and "quorvin --alarm" on the alarm key, and
// which shortcut services the desktop offers.
class DesktopShortcutBinding : public QObject {
    Q_OBJECT
public:
    // `program` is what the shortcuts start: the running program's own file; `settings` name
    // the keys.
    DesktopShortcutBinding(PageUserSettings& page, const HotkeySettings& settings, QString program,
                           QDBusConnection bus = QDBusConnection::sessionBus(),
                           QObject* parent = nullptr);
    void dialKeyChanged() { m_dial->keyChanged(); }
    void alarmKeyChanged() { m_alarm->keyChanged(); }
    // The dial key's entry as the page shows it, once read.
    const GnomeShortcut::State& shownState() const { return m_dial->shownState(); }
    bool stateKnown() const { return m_dial->stateKnown(); }

Q_SIGNALS:
    // The dial key's entry was read or changed and is shown on the page.
    void stateShown();

private:
    DesktopShortcutEntry* m_dial;
    DesktopShortcutEntry* m_alarm;
    ShortcutServices* m_services;
};

} // namespace qvn

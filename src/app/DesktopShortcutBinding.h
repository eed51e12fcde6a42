#pragma once

#include "app/hotkeys/GnomeShortcut.h"

#include <QDBusConnection>
#include <QFutureWatcher>
#include <QObject>

#include <functional>

namespace qvn {

class HotkeySettings;
class PageUserSettings;
class ShortcutServices;

// The "Tasten" page's part for the desktop's own keyboard shortcut: the GNOME custom shortcut
// that runs "quorvin --dial-selection" on the dial key, made and removed by the page's buttons
// (never otherwise), its state on the page, and which shortcut services the desktop offers.
// Reading and writing run on a worker thread; one at a time.
class DesktopShortcutBinding : public QObject {
    Q_OBJECT
public:
    // `program` is what the shortcut starts: the running program's own file; `settings` name
    // the dial key.
    DesktopShortcutBinding(PageUserSettings& page, const HotkeySettings& settings, QString program,
                           QDBusConnection bus = QDBusConnection::sessionBus(),
                           QObject* parent = nullptr);
    // The dial key changed: an entry that exists follows it.
    void dialKeyChanged();
    // What the page shows; read at start, so not known at once.
    const GnomeShortcut::State& shownState() const { return m_shown; }

Q_SIGNALS:
    // The entry's state was read or changed and is shown on the page.
    void stateShown();

private:
    void run(std::function<GnomeShortcut::State(const GnomeShortcut&)> step);
    void create();
    void show(const GnomeShortcut::State& state);

    PageUserSettings& m_page;
    const HotkeySettings& m_settings;
    QString m_program;
    GnomeShortcut m_gnome;
    ShortcutServices* m_services;
    QFutureWatcher<GnomeShortcut::State> m_step;
    bool m_followKey = false; // the key changed while a step ran
    GnomeShortcut::State m_shown;
};

} // namespace qvn

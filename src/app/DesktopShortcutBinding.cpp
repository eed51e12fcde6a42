/*
 * Sets up, updates and removes the GNOME shortcuts for the dial key and the alarm key, and shows
 * their state on the user settings page. Each entry sends its work through run(), which locks the
 * buttons and hands the step to a worker thread; the finished signal brings the resulting state
 * back to show(), which writes the label and frees the buttons that make sense. A key change
 * during a step is remembered and followed up once the step is done.
 */
#include "app/DesktopShortcutBinding.h"

#include "app/HotkeySettings.h"
#include "app/hotkeys/ShortcutServices.h"
#include "app/settings/PageUserSettings.h"
#include "base/Prompter.h"

#include <QLabel>
#include <QPushButton>
#include <QtConcurrent>

namespace qvn {

namespace {
constexpr int FirstFunctionKey = 112; // F1

void enable(QPushButton* button, bool enabled, const QString& whyNot) {
    button->setEnabled(enabled);
    button->setToolTip(enabled ? QString() : whyNot);
}
} // namespace

// m_gnome reads m_look.entry because look has been moved from by then, so m_look must be declared
// before m_gnome. The watcher is connected before the first run(), which queries the state, so
// that its result cannot be missed.
DesktopShortcutEntry::DesktopShortcutEntry(Look look, QString program, std::function<QString()> key,
                                           QObject* parent)
    : QObject(parent)
    , m_look(std::move(look))
    , m_program(std::move(program))
    , m_key(std::move(key))
    , m_gnome(m_look.entry) {
    connect(&m_step, &QFutureWatcher<GnomeShortcut::State>::finished, this,
            [this] { guarded([this] { show(m_step.result()); }); });
    connect(m_look.create, &QPushButton::clicked, this, [this] { guarded([this] { create(); }); });
    connect(m_look.remove, &QPushButton::clicked, this, [this] {
        guarded([this] { run([](const GnomeShortcut& gnome) { return gnome.remove(); }); });
    });
    run([](const GnomeShortcut& gnome) { return gnome.state(); });
}

// Both buttons stay disabled until show() runs, so a click cannot start a second step beside the
// first.
void DesktopShortcutEntry::run(std::function<GnomeShortcut::State(const GnomeShortcut&)> step) {
    const QString wait = QStringLiteral("Einen Moment: die Einstellungen der Arbeitsumgebung "
                                        "werden gelesen.");
    enable(m_look.create, false, wait);
    enable(m_look.remove, false, wait);
    // The worker gets its own copies of m_gnome and the step and touches no widget.
    m_step.setFuture(QtConcurrent::run([gnome = m_gnome, step] { return step(gnome); }));
}

void DesktopShortcutEntry::create() {
    const QString command = GnomeShortcut::commandLine({m_program, m_look.argument});
    // The key is read while the lambda is being made, still on the calling thread, because m_key()
    // may look into an edit.
    run([name = m_look.name, command, key = m_key()](const GnomeShortcut& gnome) {
        return gnome.install(name, command, key);
    });
}

// Only a shortcut that already exists follows the key; a change never creates a first one. Several
// changes during one step collapse into a single follow-up, which reads the latest key.
void DesktopShortcutEntry::keyChanged() {
    if (m_step.isRunning())
        m_followKey = true;
    else if (m_shown.present && m_shown.binding != m_key())
        create();
}

void DesktopShortcutEntry::show(const GnomeShortcut::State& state) {
    m_shown = state;
    m_known = true;
    QString text = QStringLiteral("GNOME-Tastenkürzel der %1: ").arg(m_look.caption);
    if (!state.available)
        text += QStringLiteral("nicht verfügbar, die GNOME-Einstellungen sind hier nicht "
                               "installiert. Richten Sie das Tastenkürzel in den Einstellungen "
                               "Ihrer Arbeitsumgebung ein (siehe README).");
    else if (state.present)
        text +=
            QStringLiteral("eingerichtet. %1 führt \"%2\" aus.").arg(state.binding, state.command);
    else
        text += QStringLiteral("nicht eingerichtet.");
    if (!state.problem.isEmpty())
        text += QLatin1Char(' ') + state.problem;
    m_look.label->setText(text);
    // Creating is offered again when the binding differs from the key: with F8 set up and F9
    // chosen the button is enabled, with F8 in both it is not.
    enable(m_look.create, state.available && (!state.present || state.binding != m_key()),
           state.available
               ? QStringLiteral("Das Tastenkürzel ist schon eingerichtet.")
               : QStringLiteral("Die GNOME-Einstellungen sind hier nicht installiert."));
    enable(m_look.remove, state.present,
           QStringLiteral("Es ist kein GNOME-Tastenkürzel von Quorvin eingerichtet."));
    Q_EMIT stateShown();
    // The flag is cleared before the call, so a follow-up that fails is not repeated endlessly.
    if (std::exchange(m_followKey, false))
        keyChanged();
}

// The key lambdas hold settings by reference, so settings must outlive both entries.
DesktopShortcutBinding::DesktopShortcutBinding(PageUserSettings& page,
                                               const HotkeySettings& settings, QString program,
                                               QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_dial(new DesktopShortcutEntry(
          {QStringLiteral("quorvin-dial"), QStringLiteral("Quorvin: markierte Rufnummer wählen"),
           QStringLiteral("Wähltaste"), QStringLiteral("--dial-selection"), page.LabDesktopShortcut,
           page.BtnDesktopShortcutCreate, page.BtnDesktopShortcutRemove},
          program, [&settings] { return settings.dialKeyName(); }, this))
    , m_alarm(new DesktopShortcutEntry(
          {QStringLiteral("quorvin-alarm"), QStringLiteral("Quorvin: Hilfe-Alarm auslösen"),
           QStringLiteral("Alarmtaste"), QStringLiteral("--alarm"), page.LabAlarmShortcut,
           page.BtnAlarmShortcutCreate, page.BtnAlarmShortcutRemove},
          program,
          [&settings] {
              // Turns the key code into a name: 119 gives 119 - 112 + 1 = 8, so "F8". This
              // presumes a code from 112 up.
              return QStringLiteral("F%1").arg(settings.alarmKeyCode() - FirstFunctionKey + 1);
          },
          this))
    , m_services(new ShortcutServices(bus, this)) {
    connect(m_dial, &DesktopShortcutEntry::stateShown, this, &DesktopShortcutBinding::stateShown);
    connect(m_services, &ShortcutServices::found, this, [&page](int portal, bool kde) {
        page.LabShortcutServices->setText(ShortcutServices::describe(portal, kde));
    });
    // The probe starts after found is connected, so its answer reaches the label.
    m_services->probe();
}

} // namespace qvn

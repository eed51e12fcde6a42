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
const QString EntryName = QStringLiteral("Quorvin: markierte Rufnummer wählen");

void enable(QPushButton* button, bool enabled, const QString& whyNot) {
    button->setEnabled(enabled);
    button->setToolTip(enabled ? QString() : whyNot);
}
} // namespace

DesktopShortcutBinding::DesktopShortcutBinding(PageUserSettings& page,
                                               const HotkeySettings& settings, QString program,
                                               QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_page(page)
    , m_settings(settings)
    , m_program(std::move(program))
    , m_gnome(QStringLiteral("quorvin-dial"))
    , m_services(new ShortcutServices(bus, this)) {
    connect(&m_step, &QFutureWatcher<GnomeShortcut::State>::finished, this,
            [this] { guarded([this] { show(m_step.result()); }); });
    connect(m_page.BtnDesktopShortcutCreate, &QPushButton::clicked, this,
            [this] { guarded([this] { create(); }); });
    connect(m_page.BtnDesktopShortcutRemove, &QPushButton::clicked, this, [this] {
        guarded([this] { run([](const GnomeShortcut& gnome) { return gnome.remove(); }); });
    });
    connect(m_services, &ShortcutServices::found, this, [this](int portal, bool kde) {
        m_page.LabShortcutServices->setText(ShortcutServices::describe(portal, kde));
    });
    run([](const GnomeShortcut& gnome) { return gnome.state(); });
    m_services->probe();
}

void DesktopShortcutBinding::run(std::function<GnomeShortcut::State(const GnomeShortcut&)> step) {
    const QString wait = QStringLiteral("Einen Moment: die Einstellungen der Arbeitsumgebung "
                                        "werden gelesen.");
    enable(m_page.BtnDesktopShortcutCreate, false, wait);
    enable(m_page.BtnDesktopShortcutRemove, false, wait);
    m_step.setFuture(QtConcurrent::run([gnome = m_gnome, step] { return step(gnome); }));
}

void DesktopShortcutBinding::create() {
    const QString command =
        GnomeShortcut::commandLine({m_program, QStringLiteral("--dial-selection")});
    const QString key = m_settings.dialKeyName();
    run([command, key](const GnomeShortcut& gnome) {
        return gnome.install(EntryName, command, key);
    });
}

void DesktopShortcutBinding::dialKeyChanged() {
    if (m_step.isRunning())
        m_followKey = true;
    else if (m_shown.present && m_shown.binding != m_settings.dialKeyName())
        create();
}

void DesktopShortcutBinding::show(const GnomeShortcut::State& state) {
    m_shown = state;
    QString text;
    if (!state.available)
        text = QStringLiteral("GNOME-Tastenkürzel: nicht verfügbar, die GNOME-Einstellungen "
                              "sind hier nicht installiert. Richten Sie das Tastenkürzel in den "
                              "Einstellungen Ihrer Arbeitsumgebung ein (siehe README).");
    else if (state.present)
        text = QStringLiteral("GNOME-Tastenkürzel: eingerichtet. %1 führt \"%2\" aus.")
                   .arg(state.binding, state.command);
    else
        text = QStringLiteral("GNOME-Tastenkürzel: nicht eingerichtet.");
    if (!state.problem.isEmpty())
        text += QLatin1Char(' ') + state.problem;
    m_page.LabDesktopShortcut->setText(text);
    const QString current = m_settings.dialKeyName();
    enable(m_page.BtnDesktopShortcutCreate,
           state.available && (!state.present || state.binding != current),
           state.available
               ? QStringLiteral("Das Tastenkürzel ist schon eingerichtet.")
               : QStringLiteral("Die GNOME-Einstellungen sind hier nicht installiert."));
    enable(m_page.BtnDesktopShortcutRemove, state.present,
           QStringLiteral("Es ist kein GNOME-Tastenkürzel von Quorvin eingerichtet."));
    Q_EMIT stateShown();
    if (std::exchange(m_followKey, false))
        dialKeyChanged();
}

} // namespace qvn

/*
 * Asks KDE's shortcut service for function keys over D-Bus and turns its release signals back into
 * activated(). registerKey() sends two calls and drops their replies, so true means that the
 * request went out, not that the key was granted. The signal carries names instead of ids;
 * released() finds the id by comparing them with what actionId() gives for the keys in m_keys.
 */
#include "app/hotkeys/KGlobalAccelHotkeys.h"

#include "app/HotkeyBinding.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace qvn {

namespace {
const QString Service = QStringLiteral("org.kde.kglobalaccel");
const QString Component = QStringLiteral("quorvin");
constexpr int VkF1 = 112;
constexpr int VkF12 = 123;
// kglobalaccel's setShortcut flags: the key is set now, not loaded from its own memory
constexpr uint SetPresent = 2;
constexpr uint NoAutoloading = 4;
} // namespace

KGlobalAccelHotkeys::KGlobalAccelHotkeys(QDBusConnection bus, QObject* parent)
    : GlobalHotkeys(parent)
    , m_bus(bus) {
    // Subscribed once for the whole component, before a key can be registered; released() sorts
    // out which action is meant.
    m_bus.connect(Service, QStringLiteral("/component/") + Component,
                  QStringLiteral("org.kde.kglobalaccel.Component"),
                  QStringLiteral("globalShortcutReleased"), this,
                  SLOT(released(QString, QString, qlonglong)));
}

bool KGlobalAccelHotkeys::isRunning(const QDBusConnection& bus) {
    return bus.isConnected() && bus.interface() &&
           bus.interface()->isServiceRegistered(Service).value();
}

// The first two strings identify the action: unregisterKey() sends them and released() compares
// the second, so they must stay the same for an id. The other two are the texts for the user.
QStringList KGlobalAccelHotkeys::actionId(int id) const {
    if (id == HotkeyBinding::DialHotkeyId)
        return {Component, QStringLiteral("dial"), QStringLiteral("Quorvin"),
                QStringLiteral("Markierte Rufnummer wählen")};
    if (id == HotkeyBinding::AlarmHotkeyId)
        return {Component, QStringLiteral("alarm"), QStringLiteral("Quorvin"),
                QStringLiteral("Hilfe-Alarm auslösen")};
    return {Component, QStringLiteral("key-%1").arg(id), QStringLiteral("Quorvin"),
            QStringLiteral("Taste %1").arg(id)};
}

void KGlobalAccelHotkeys::call(const QString& method, const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        Service, QStringLiteral("/kglobalaccel"), QStringLiteral("org.kde.KGlobalAccel"), method);
    message.setArguments(arguments);
    m_bus.asyncCall(message);
}

bool KGlobalAccelHotkeys::registerKey(int id, int virtualKey) {
    if (virtualKey < VkF1 || virtualKey > VkF12 || !m_bus.isConnected())
        return false;
    // Skipping the id itself lets a caller register the same key again or give the id a new one.
    for (auto it = m_keys.cbegin(); it != m_keys.cend(); ++it)
        if (it.key() != id && it.value() == virtualKey)
            return false;
    const QStringList action = actionId(id);
    call(QStringLiteral("doRegister"), {action});
    // Qt numbers the function keys consecutively: 119 gives Key_F1 + 7, which is Key_F8.
    const QList<int> keys{int(Qt::Key_F1) + (virtualKey - VkF1)};
    call(QStringLiteral("setShortcut"),
         {action, QVariant::fromValue(keys), QVariant::fromValue(SetPresent | NoAutoloading)});
    m_keys.insert(id, virtualKey);
    return true;
}

void KGlobalAccelHotkeys::unregisterKey(int id) {
    // An id without a key ends here, and the service is not called.
    if (!m_keys.remove(id))
        return;
    const QStringList action = actionId(id);
    call(QStringLiteral("unregister"), {action.at(0), action.at(1)});
}

void KGlobalAccelHotkeys::released(const QString& component, const QString& action, qlonglong) {
    if (component != Component)
        return;
    for (auto it = m_keys.cbegin(); it != m_keys.cend(); ++it)
        if (actionId(it.key()).at(1) == action)
            Q_EMIT activated(it.key());
}

} // namespace qvn

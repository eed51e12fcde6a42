/*
 * Answers the desktop notification interface on a private bus and keeps what the program sends, so
 * that a test can inspect it and play the user's click. start() has to succeed before the program
 * connects or invoke() is called.
 */
#include "FakeNotificationService.h"

#include <QDBusMessage>

namespace qvn::test {

QString FakeNotificationService::start() {
    if (const QString problem = m_bus.start(); !problem.isEmpty())
        return problem;
    QDBusConnection side = connect(QStringLiteral("notification service"));
    if (!side.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                             QDBusConnection::ExportAllSlots) ||
        !side.registerService(QStringLiteral("org.freedesktop.Notifications")))
        return QStringLiteral("cannot register the notification service");
    return {};
}

QDBusConnection FakeNotificationService::connect(const QString& name) const {
    return m_bus.connect(name);
}

void FakeNotificationService::invoke(uint id, const QString& key) {
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
    signal << id << key;
    // Uses the connection name of start(), under which the service was registered.
    connect(QStringLiteral("notification service")).send(signal);
}

uint FakeNotificationService::Notify(const QString&, uint replaces, const QString&,
                                     const QString& summary, const QString& body,
                                     const QStringList& actions, const QVariantMap& hints, int) {
    shown.append({replaces, summary, body, actions, hints});
    // A replacement keeps its id, a new notification gets the next one: 41 first, as nextId starts
    // at 40. Both add an entry to shown, so its size counts calls, not visible notifications.
    return replaces ? replaces : ++nextId;
}

void FakeNotificationService::CloseNotification(uint id) {
    // Only noted: the entry in shown stays and no closing signal goes out.
    closed.append(id);
}

QStringList FakeNotificationService::GetCapabilities() {
    return {QStringLiteral("actions"), QStringLiteral("body")};
}

} // namespace qvn::test

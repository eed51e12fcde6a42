/*
 * Starts a private dbus-daemon, registers this object on it as the desktop notification service
 * and records the calls that arrive. start() must succeed first, since connect() and invoke() need
 * the address it reads.
 */
#include "FakeNotificationService.h"

#include <QDBusMessage>

namespace qvn::test {

FakeNotificationService::~FakeNotificationService() {
    // The daemon is ended and awaited here, before QProcess is destroyed with it still running.
    m_bus.terminate();
    m_bus.waitForFinished();
}

QString FakeNotificationService::start() {
    // Without forking, the daemon remains the process that terminate() reaches; its address
    // arrives on standard output.
    m_bus.start(QStringLiteral("dbus-daemon"),
                {"--session", "--nofork", "--nopidfile", "--print-address=1"});
    if (!m_bus.waitForStarted() || !m_bus.waitForReadyRead(10000))
        return QStringLiteral("dbus-daemon does not start");
    m_address = QString::fromLatin1(m_bus.readLine()).trimmed();
    QDBusConnection side = connect(QStringLiteral("notification service"));
    if (!side.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                             QDBusConnection::ExportAllSlots) ||
        !side.registerService(QStringLiteral("org.freedesktop.Notifications")))
        return QStringLiteral("cannot register the notification service");
    return {};
}

QDBusConnection FakeNotificationService::connect(const QString& name) const {
    return QDBusConnection::connectToBus(m_address, name);
}

void FakeNotificationService::invoke(uint id, const QString& key) {
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
    signal << id << key;
    // Qt returns the existing connection for a known name, so the signal comes from the service's
    // owner.
    connect(QStringLiteral("notification service")).send(signal);
}

uint FakeNotificationService::Notify(const QString&, uint replaces, const QString&,
                                     const QString& summary, const QString& body,
                                     const QStringList& actions, const QVariantMap& hints, int) {
    shown.append({replaces, summary, body, actions, hints});
    // A replacement keeps its identifier; new ones count up from nextId, so the first is 41.
    return replaces ? replaces : ++nextId;
}

void FakeNotificationService::CloseNotification(uint id) {
    closed.append(id);
}

QStringList FakeNotificationService::GetCapabilities() {
    return {QStringLiteral("actions"), QStringLiteral("body")};
}

} // namespace qvn::test

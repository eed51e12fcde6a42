/*
 * Brings up a private bus, starts the shortcut service on it and waits until the service owns its
 * bus name. The order matters, since the process gets the bus address through its environment at
 * launch.
 */
#include "KdeShortcutService.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QThread>

namespace qvn::test {

KdeShortcutService::~KdeShortcutService() {
    m_service.terminate();
    // Waits for the exit, so the process is gone before m_service and then m_bus are destroyed.
    m_service.waitForFinished();
}

QString KdeShortcutService::start() {
    if (const QString problem = m_bus.start(); !problem.isEmpty())
        return problem;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    m_service.setProcessEnvironment(env);
    m_service.setProcessChannelMode(QProcess::ForwardedChannels);
    m_service.start(QStringLiteral("kglobalaccel5"), QStringList{});
    if (!m_service.waitForStarted())
        return QStringLiteral("kglobalaccel5 (libkf5globalaccel-bin) does not start");
    QDBusConnection bus = m_bus.connect(QStringLiteral("kde probe"));
    const QDeadlineTimer deadline(20000);
    // A started process is not yet reachable; the name on the bus is the sign. It is polled every
    // 100 ms for up to 20 s, and an early exit of the service ends the wait.
    while (!bus.interface()->isServiceRegistered(QStringLiteral("org.kde.kglobalaccel")).value()) {
        if (deadline.hasExpired() || m_service.state() != QProcess::Running)
            return QStringLiteral("kglobalaccel5 does not take its name on the bus");
        QThread::msleep(100);
    }
    return {};
}

} // namespace qvn::test

#include "KdeShortcutService.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QThread>

namespace qvn::test {

KdeShortcutService::~KdeShortcutService() {
    for (QProcess* p : {&m_service, &m_bus}) {
        p->terminate();
        p->waitForFinished();
    }
}

QString KdeShortcutService::start() {
    m_bus.start(QStringLiteral("dbus-daemon"),
                {"--session", "--nofork", "--nopidfile", "--print-address=1"});
    if (!m_bus.waitForStarted() || !m_bus.waitForReadyRead(10000))
        return QStringLiteral("dbus-daemon does not start");
    m_address = QString::fromLatin1(m_bus.readLine()).trimmed();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    m_service.setProcessEnvironment(env);
    m_service.setProcessChannelMode(QProcess::ForwardedChannels);
    m_service.start(QStringLiteral("kglobalaccel5"), QStringList{});
    if (!m_service.waitForStarted())
        return QStringLiteral("kglobalaccel5 (libkf5globalaccel-bin) does not start");
    QDBusConnection bus = QDBusConnection::connectToBus(m_address, QStringLiteral("kde probe"));
    const QDeadlineTimer deadline(20000);
    while (!bus.interface()->isServiceRegistered(QStringLiteral("org.kde.kglobalaccel")).value()) {
        if (deadline.hasExpired() || m_service.state() != QProcess::Running)
            return QStringLiteral("kglobalaccel5 does not take its name on the bus");
        QThread::msleep(100);
    }
    return {};
}

} // namespace qvn::test

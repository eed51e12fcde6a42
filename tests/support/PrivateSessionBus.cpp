/*
 * Runs dbus-daemon as a child process and keeps the address it prints, which connect() needs, so
 * start() must come first.
 */
#include "PrivateSessionBus.h"

namespace qvn::test {

PrivateSessionBus::~PrivateSessionBus() {
    m_daemon.terminate();
    m_daemon.waitForFinished();
}

QString PrivateSessionBus::start() {
    // --nofork keeps the daemon as the direct child that the destructor ends, and
    // --print-address=1 sends its address to standard output.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {"--session", "--nofork", "--nopidfile", "--print-address=1"});
    if (!m_daemon.waitForStarted() || !m_daemon.waitForReadyRead(10000))
        return QStringLiteral("dbus-daemon does not start");
    m_address = QString::fromLatin1(m_daemon.readLine()).trimmed();
    return {};
}

QDBusConnection PrivateSessionBus::connect(const QString& name) const {
    return QDBusConnection::connectToBus(m_address, name);
}

} // namespace qvn::test

/*
 * Drives the `ip` tool to make, set up and delete a network namespace, and moves the calling
 * thread in and out with setns. Failures end up as text in m_problem, where empty means success.
 * Since setns acts on one thread only, enter() and leave() must be called on the same one.
 */
#include "NetNamespace.h"

#include <QProcess>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace {
// Gives an empty string on success, otherwise the command with its error output; waits ten seconds
// at most.
QString runIp(const QStringList& args) {
    QProcess ip;
    ip.start(QStringLiteral("ip"), args);
    if (!ip.waitForFinished(10000) || ip.exitStatus() != QProcess::NormalExit || ip.exitCode() != 0)
        return QStringLiteral("ip %1: %2")
            .arg(args.join(u' '),
                 QString::fromLocal8Bit(ip.readAllStandardError()) + ip.errorString());
    return {};
}
} // namespace

NetNamespace::NetNamespace(const QString& name)
    : m_name(name) {
    if (geteuid() != 0) {
        m_problem = QStringLiteral("network namespaces need root");
        return;
    }
    runIp({QStringLiteral("netns"), QStringLiteral("del"), m_name}); // left by a killed run
    m_problem = runIp({QStringLiteral("netns"), QStringLiteral("add"), m_name});
}

NetNamespace::~NetNamespace() {
    leave();
    runIp({QStringLiteral("netns"), QStringLiteral("del"), m_name});
}

bool NetNamespace::ip(const QStringList& args) {
    m_problem = runIp(QStringList{QStringLiteral("-n"), m_name} + args);
    return m_problem.isEmpty();
}

bool NetNamespace::enter() {
    const int target = ::open(("/run/netns/" + m_name.toLocal8Bit()).constData(), O_RDONLY);
    // Opened before the switch, since afterwards this path would name the new namespace.
    m_home = ::open("/proc/thread-self/ns/net", O_RDONLY);
    const bool entered = target >= 0 && m_home >= 0 && ::setns(target, CLONE_NEWNET) == 0;
    if (target >= 0)
        ::close(target);
    if (!entered) {
        m_problem = QStringLiteral("cannot enter namespace %1").arg(m_name);
        // Closes m_home if only the target failed to open.
        leave();
    }
    return entered;
}

void NetNamespace::leave() {
    // Makes a second call harmless, as from the destructor after an explicit leave().
    if (m_home < 0)
        return;
    ::setns(m_home, CLONE_NEWNET);
    ::close(m_home);
    m_home = -1;
}

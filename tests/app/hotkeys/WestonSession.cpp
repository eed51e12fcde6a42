/*
 * Runs weston as a child process and lets other programs join it through an environment that names
 * its socket. start() launches it and polls with a real client until one gets through; runClient()
 * and environment() are of use only after that. The socket name, fixed in the constructor, ties
 * the compositor and its clients together.
 */
#include "WestonSession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

namespace qvn::test {

// The process id keeps test programs running side by side apart: process 4711 gets "qvnway-4711".
WestonSession::WestonSession()
    : m_socket(QStringLiteral("qvnway-%1").arg(QCoreApplication::applicationPid())) {}

WestonSession::~WestonSession() {
    if (m_weston.state() == QProcess::NotRunning)
        return;
    // Weston gets 5 s to end by itself, then is killed; the last wait collects the process either
    // way.
    m_weston.terminate();
    if (!m_weston.waitForFinished(5000))
        m_weston.kill();
    m_weston.waitForFinished();
}

bool WestonSession::start() {
    // Merged, so that the readAll() below puts error output into the problem text as well.
    m_weston.setProcessChannelMode(QProcess::MergedChannels);
    m_weston.start(QStringLiteral("weston"),
                   {QStringLiteral("--backend=x11-backend.so"), "--socket=" + m_socket,
                    QStringLiteral("--idle-time=0"), QStringLiteral("--width=1024"),
                    QStringLiteral("--height=768")});
    if (!m_weston.waitForStarted()) {
        m_problem = QStringLiteral("weston: ") + m_weston.errorString();
        return false;
    }
    const QString socket = QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).filePath(m_socket);
    const QDeadlineTimer deadline(20000);
    // wl-paste answers once the compositor serves its socket and offers a seat
    while (!deadline.hasExpired() && m_weston.state() == QProcess::Running) {
        // Any exit code from 0 up counts as an answer, even one reporting an empty clipboard. The
        // deadline is checked between rounds, so a client that hangs can stretch the wait beyond
        // 20 s.
        if (QFile::exists(socket) &&
            runClient(QStringLiteral("wl-paste"), {QStringLiteral("--list-types")}) >= 0)
            return true;
        QThread::msleep(100);
    }
    m_problem =
        QStringLiteral("weston did not come up: ") + QString::fromLocal8Bit(m_weston.readAll());
    return false;
}

QProcessEnvironment WestonSession::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), m_socket);
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    return env;
}

int WestonSession::runClient(const QString& program, const QStringList& arguments) const {
    QProcess client;
    client.setProcessEnvironment(environment());
    client.setStandardOutputFile(QProcess::nullDevice());
    client.setStandardErrorFile(QProcess::nullDevice());
    client.start(program, arguments);
    // Also false when the program could not be started, so that case yields -1 just as a hang or a
    // crash does.
    if (!client.waitForFinished(10000)) {
        client.kill();
        client.waitForFinished();
        return -1;
    }
    return client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -1;
}

} // namespace qvn::test

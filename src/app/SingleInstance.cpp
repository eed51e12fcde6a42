#include "app/SingleInstance.h"

#include "app/HandOverClient.h"
#include "app/HandOverServer.h"
#include "base/AppPaths.h"
#include "base/DialUri.h"

namespace qvn {

SingleInstance::SingleInstance(QObject* parent)
    : QObject(parent) {}

SingleInstance::~SingleInstance() {
    stopListening();
}

QString SingleInstance::lockPath() {
    return paths::runtimeDir() + QStringLiteral("/Quorvin.lock");
}

QString SingleInstance::socketPath() {
    return paths::runtimeDir() + QStringLiteral("/TelUri");
}

bool SingleInstance::tryBecomePrimary() {
    m_lock = std::make_unique<QLockFile>(lockPath());
    // Only a dead owner makes a lock stale, however old it is.
    m_lock->setStaleLockTime(0);
    return m_lock->tryLock(0);
}

QString SingleInstance::lockProblem() const {
    if (!m_lock || m_lock->isLocked() || m_lock->error() == QLockFile::LockFailedError)
        return {};
    return QStringLiteral("Die Sperrdatei %1 kann nicht angelegt werden. Quorvin kann nicht "
                          "starten.")
        .arg(lockPath());
}

bool SingleInstance::listen() {
    if (m_server)
        return true;
    m_server = new HandOverServer(this);
    // We hold the lock, so a socket file left behind is a dead copy's.
    if (!m_server->listen(socketPath())) {
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &HandOverServer::alarmReceived, this, &SingleInstance::alarmRequested);
    connect(m_server, &HandOverServer::received, this, [this](const QString& text) {
        // The call window comes forward even while a box of the dial is open.
        QMetaObject::invokeMethod(this, &SingleInstance::raiseRequested, Qt::QueuedConnection);
        // Any program of the user can reach the socket: what a second start refuses is refused
        // here too.
        if (const QString why = dialTextProblem(text); !why.isEmpty())
            Q_EMIT linkRefused(why);
        else if (!text.isEmpty())
            Q_EMIT dialRequested(text);
    });
    return true;
}

void SingleInstance::stopListening() {
    delete m_server;
    m_server = nullptr;
}

bool SingleInstance::isListening() const {
    return m_server && m_server->isListening();
}

QString SingleInstance::handOver(const QString& text) {
    return handOverTo(socketPath(), text);
}

QString SingleInstance::handOverAlarm() {
    return handOverAlarmTo(socketPath());
}

} // namespace qvn

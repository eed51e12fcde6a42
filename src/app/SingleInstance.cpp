#include "app/SingleInstance.h"

#include "base/AppPaths.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace qvn {

namespace {
constexpr int HandOverTimeoutMs = 2000;
constexpr qint64 MaxMessageBytes = 64 * 1024;

void send(const QByteArray& message) {
    QLocalSocket socket;
    socket.connectToServer(SingleInstance::socketPath());
    if (!socket.waitForConnected(HandOverTimeoutMs))
        return; // the running copy is not listening: nothing to hand over
    socket.write(message);
    socket.waitForBytesWritten(HandOverTimeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(HandOverTimeoutMs);
}
} // namespace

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
    lock = std::make_unique<QLockFile>(lockPath());
    // Only a dead owner makes a lock stale, however old it is.
    lock->setStaleLockTime(0);
    return lock->tryLock(0);
}

bool SingleInstance::listen() {
    if (server)
        return true;
    server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket file left behind is a dead copy's.
    QLocalServer::removeServer(socketPath());
    if (!server->listen(socketPath())) {
        delete server;
        server = nullptr;
        return false;
    }
    connect(server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
                readMessage(socket);
                socket->deleteLater();
            });
            connect(socket, &QLocalSocket::readyRead, this, [socket] {
                if (socket->bytesAvailable() > MaxMessageBytes)
                    socket->abort();
            });
        }
    });
    return true;
}

void SingleInstance::stopListening() {
    if (!server)
        return;
    server->close();
    delete server;
    server = nullptr;
}

bool SingleInstance::isListening() const {
    return server && server->isListening();
}

void SingleInstance::readMessage(QLocalSocket* socket) {
    const QByteArray message = socket->readAll();
    const qsizetype lineEnd = message.indexOf('\n');
    const QByteArray command = message.left(lineEnd);
    const QString text = lineEnd < 0 ? QString() : QString::fromUtf8(message.mid(lineEnd + 1));
    if (command == "dial")
        Q_EMIT dialRequested(text);
    else if (command == "raise")
        Q_EMIT raiseRequested();
}

void SingleInstance::handOver(const QString& text) {
    if (!text.isEmpty())
        send("dial\n" + text.toUtf8());
    send("raise\n");
}

} // namespace qvn

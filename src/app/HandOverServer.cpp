/*
 * Accepts local connections, answers each request and passes it on as a signal. A socket stays
 * counted in m_open from acceptance until its destruction, which follows its disconnect. The
 * answer goes out before the signal is queued, so receivers do not delay the client.
 */
#include "app/HandOverServer.h"

#include "app/HandOverProtocol.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

namespace qvn {

HandOverServer::HandOverServer(QObject* parent)
    : QObject(parent)
    , m_server(new QLocalServer(this)) {
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &HandOverServer::acceptConnections);
}

bool HandOverServer::listen(const QString& path) {
    // The socket file is removed without a check for a live owner, so the caller must already know
    // that no other copy serves this path.
    QLocalServer::removeServer(path);
    return m_server->listen(path);
}

bool HandOverServer::isListening() const {
    return m_server->isListening();
}

QString HandOverServer::errorString() const {
    return m_server->errorString();
}

void HandOverServer::acceptConnections() {
    // One newConnection signal can stand for several waiting clients, so all of them are fetched.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Whatever happens, the connection ends within the time limit.
        QTimer::singleShot(requestTimeoutMs, socket, [socket] { socket->abort(); });
        // Refused connections are not counted. With the default of 16, the seventeenth open one is
        // told "busy".
        if (m_open >= maxConnections) {
            answer(socket, handover::Busy);
            continue;
        }
        ++m_open;
        connect(socket, &QObject::destroyed, this, [this] { --m_open; });
        // No more than a whole request is read; the rest waits in the kernel.
        socket->setReadBufferSize(handover::MaxHeaderBytes + 1 + handover::MaxTextBytes + 1);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { serve(socket); });
    }
}

void HandOverServer::serve(QLocalSocket* socket) {
    // After an answer the socket is closing, so data that still arrives cannot trigger a second
    // answer or signal.
    if (socket->state() != QLocalSocket::ConnectedState)
        return;
    using State = handover::Request::State;
    // peek leaves the bytes in the buffer, so an incomplete request is parsed again from its start
    // at the next readyRead.
    const handover::Request request =
        handover::parseRequest(socket->peek(socket->bytesAvailable()));
    switch (request.state) {
    case State::Incomplete:
        return;
    case State::TooLong:
        answer(socket, handover::TooLong);
        return;
    case State::Bad:
        answer(socket, handover::Bad);
        return;
    case State::Complete:
        break;
    }
    answer(socket, handover::Ok);
    QMetaObject::invokeMethod(
        this,
        [this, request] {
            if (request.alarm)
                Q_EMIT alarmReceived();
            else
                Q_EMIT received(request.text);
        },
        Qt::QueuedConnection);
}

void HandOverServer::answer(QLocalSocket* socket, const QByteArray& reply) {
    socket->readAll();
    socket->write(reply + '\n');
    // The socket closes only after the pending reply has been written.
    socket->disconnectFromServer();
}

} // namespace qvn

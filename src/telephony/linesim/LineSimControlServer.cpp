/*
 * Carries commands from local connections to the simulated telephone system and sends back the
 * results. After listen() the event loop drives everything: acceptConnections() wires up each new
 * socket, and serve() waits for a full line, runs it and replies. A command that throws still gets
 * a reply, with the error text in it.
 */
#include "telephony/linesim/LineSimControlServer.h"

#include "base/Error.h"
#include "telephony/TelephonyLog.h"
#include "telephony/linesim/LineSimControl.h"
#include "telephony/linesim/SimulatedTelephonyService.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

namespace qvn {

namespace {
// A request is one short line; anything longer or slower is not qvn-linesim.
constexpr qint64 MaxRequestBytes = 64 * 1024;
constexpr int RequestTimeoutMs = 5000;
} // namespace

LineSimControlServer::LineSimControlServer(SimulatedTelephonyService& service, QObject* parent)
    : QObject(parent)
    , m_service(service)
    , m_server(new QLocalServer(this)) {
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &LineSimControlServer::acceptConnections);
}

bool LineSimControlServer::listen(const QString& path) {
    m_problem.clear();
    QString target = path;
    try {
        if (target.isEmpty())
            target = lineSimSocketPath();
    } catch (const Error& e) {
        // m_server has not been asked to listen at this point, so its own error string could not
        // name the cause; errorString() prefers this text.
        m_problem = e.message();
        return false;
    }
    QLocalServer::removeServer(target);
    return m_server->listen(target);
}

QString LineSimControlServer::errorString() const {
    return m_problem.isEmpty() ? m_server->errorString() : m_problem;
}

QString LineSimControlServer::socketPath() const {
    return m_server->fullServerName();
}

void LineSimControlServer::acceptConnections() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { serve(socket); });
        // The socket is the timer's context, so a connection deleted earlier takes its pending
        // timeout with it.
        QTimer::singleShot(RequestTimeoutMs, socket, [socket] { socket->abort(); });
    }
}

void LineSimControlServer::serve(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        // An unfinished line stays buffered for the next readyRead: 65536 bytes still wait, one
        // more ends the connection.
        if (socket->bytesAvailable() > MaxRequestBytes) {
            qCDebug(lcLineSim) << "request longer than" << MaxRequestBytes << "bytes dropped";
            socket->abort();
        }
        return;
    }
    const QStringList args = decodeLineSimRequest(socket->readLine(MaxRequestBytes));
    LineSimReply reply;
    try {
        reply.output = runLineSimCommand(m_service, args);
        reply.ok = true;
    } catch (const std::exception& e) {
        reply.error = QString::fromUtf8(e.what());
        qCDebug(lcLineSim).noquote() << "command" << args.join(u' ') << "failed:" << reply.error;
    }
    socket->write(encodeLineSimReply(reply));
    // Pending reply bytes are written before the socket closes; its disconnected signal then
    // deletes it.
    socket->disconnectFromServer();
}

} // namespace qvn

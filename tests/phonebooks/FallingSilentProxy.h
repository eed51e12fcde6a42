#pragma once

#include <QTcpServer>
#include <QTcpSocket>

namespace qvn::test {

// Forwards connections to the database server until the client sends `trigger`; from then on
// nothing more is passed in either direction and the connections stay open: a server that
// fell silent in the middle of a session.
class FallingSilentProxy : public QTcpServer {
public:
    FallingSilentProxy(const QString& host, int port, QByteArray trigger)
        : m_trigger(std::move(trigger)) {
        connect(this, &QTcpServer::newConnection, this, [this, host, port] {
            while (QTcpSocket* client = nextPendingConnection()) {
                auto* server = new QTcpSocket(client);
                server->connectToHost(host, quint16(port));
                connect(client, &QTcpSocket::readyRead, server, [this, client, server] {
                    const QByteArray data = client->readAll();
                    m_silent = m_silent || data.contains(m_trigger);
                    if (!m_silent)
                        server->write(data);
                });
                connect(server, &QTcpSocket::readyRead, client, [this, client, server] {
                    const QByteArray data = server->readAll();
                    if (!m_silent)
                        client->write(data);
                });
            }
        });
        listen(QHostAddress::LocalHost);
    }
    bool isSilent() const { return m_silent; }

private:
    QByteArray m_trigger;
    bool m_silent = false;
};

} // namespace qvn::test

#pragma once

#include <QHash>
#include <QSslConfiguration>
#include <QTcpServer>

class QSslSocket;

namespace qvn {

// The channel server. It takes every connection off the listening socket at once, so a port
// scan or a flood of connections that never start their TLS handshake cannot fill the accept
// queue; it refuses more than a few unfinished handshakes per remote address (and in all), and
// hands the rest on. Whoever takes a socket starts the server side of TLS (on any thread) and
// bounds its handshake.
class PeerServer : public QTcpServer {
    Q_OBJECT
public:
    static constexpr int MaxHandshakesPerAddress = 16;
    static constexpr int MaxHandshakes = 64;
    static constexpr int ListenBacklog = 1024;

    PeerServer(const QSslConfiguration& config, QObject* parent);

Q_SIGNALS:
    // A connection whose handshake is to start: take the socket (it has no parent), connect to
    // its PSK request and start the server side of TLS.
    void handshakeStarting(QSslSocket* socket);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void handshakeEnded(const QString& address);

    QSslConfiguration m_config;
    QHash<QString, int> m_byAddress;
    int m_running = 0;
};

} // namespace qvn

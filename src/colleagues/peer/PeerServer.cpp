#include "colleagues/peer/PeerServer.h"

#include <QSslSocket>
#include <memory>

namespace qvn {

PeerServer::PeerServer(const QSslConfiguration& config, QObject* parent)
    : QTcpServer(parent)
    , m_config(config) {
    // A burst of connections waits in the kernel's queue until the event loop takes it off.
    setListenBacklogSize(ListenBacklog);
}

void PeerServer::incomingConnection(qintptr descriptor) {
    auto* socket = new QSslSocket;
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    const QString address = socket->peerAddress().toString();
    if (m_running >= MaxHandshakes || m_byAddress.value(address) >= MaxHandshakesPerAddress) {
        socket->abort();
        delete socket;
        return;
    }
    ++m_running;
    ++m_byAddress[address];
    // Counted once, whether it ends encrypted, failed or deleted.
    auto counted = std::make_shared<bool>(true);
    const auto end = [this, address, counted] {
        if (std::exchange(*counted, false))
            handshakeEnded(address);
    };
    connect(socket, &QSslSocket::encrypted, this, end);
    connect(socket, &QObject::destroyed, this, end);
    socket->setSslConfiguration(m_config);
    Q_EMIT handshakeStarting(socket);
}

void PeerServer::handshakeEnded(const QString& address) {
    --m_running;
    if (--m_byAddress[address] <= 0)
        m_byAddress.remove(address);
}

} // namespace qvn

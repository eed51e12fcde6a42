#pragma once

#include <QDeadlineTimer>
#include <QString>

namespace qvn {

// A firewall or proxy a connection passes: the settings' "fwSOCKS4", "fwSOCKS5" and "fwTunnel"
// (HTTP CONNECT); "fwNone" or an empty host means none.
struct ProxyRoute {
    enum class Kind { None, Socks4, Socks5, HttpConnect };
    Kind kind = Kind::None;
    QString host;
    quint16 port = 0;
    QString user;
    QString password;

    static Kind kindOf(const QString& fwType);
};

// Opens a TCP connection to host:port, through `proxy` when it names one, from `localHost`
// when that is not empty. Blocks until the deadline at the latest: call it on a worker
// thread. Returns a blocking descriptor the caller owns; throws qvn::Error with the German reason
// when the connection fails or the deadline passes.
int openTcpRoute(const QString& host, quint16 port, const QString& localHost,
                 const ProxyRoute& proxy, const QDeadlineTimer& deadline);

} // namespace qvn

#include "phonebooks/net/TcpRoute.h"

#include "base/Error.h"
#include "phonebooks/net/ProxyHandshake.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QTcpSocket>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace qvn {

namespace {

int remainingMs(const QDeadlineTimer& deadline) {
    // Worked out anew for each wait, so time used by one step is missing from the next: of 5000
    // ms, a connect that took 1800 ms leaves 3200 ms for the first reply.
    return int(qMax<qint64>(0, deadline.remainingTime()));
}

QString endpoint(const QString& host, quint16 port) {
    return host + u':' + QString::number(port);
}

// One connection whose every wait blocks until the deadline at the latest.
class RouteSocket {
public:
    explicit RouteSocket(const QDeadlineTimer& deadline)
        : deadline(deadline) {}

    void bindLocal(const QString& localHost) {
        if (localHost.isEmpty())
            return;
        QHostAddress local(localHost);
        // Text that is not a literal address is looked up as a host name, and the first address
        // found is bound.
        if (local.isNull()) {
            const QList<QHostAddress> found = QHostInfo::fromName(localHost).addresses();
            if (found.isEmpty())
                throw Error(QStringLiteral("Lokale Adresse %1 ist unbekannt").arg(localHost));
            local = found.first();
        }
        if (!socket.bind(local))
            throw Error(QStringLiteral("Lokale Adresse %1 kann nicht gebunden werden: %2")
                            .arg(localHost, socket.errorString()));
    }

    void connectTo(const QString& host, quint16 port) {
        socket.connectToHost(host, port);
        socket.waitForConnected(remainingMs(deadline));
        if (socket.state() == QAbstractSocket::ConnectedState)
            return;
        if (socket.state() != QAbstractSocket::UnconnectedState ||
            socket.error() == QAbstractSocket::SocketTimeoutError)
            throw Error(QStringLiteral("Zeitüberschreitung beim Verbindungsaufbau zu %1")
                            .arg(endpoint(host, port)));
        throw Error(QStringLiteral("Keine Verbindung zu %1: %2")
                        .arg(endpoint(host, port), socket.errorString()));
    }

    void send(const QByteArray& bytes) {
        socket.write(bytes);
        socket.waitForBytesWritten(remainingMs(deadline));
    }

    QByteArray receive(int count) {
        // Takes exactly count bytes once that many are buffered; later bytes stay in the socket's
        // buffer for the next step of the handshake.
        waitFor([&] { return socket.bytesAvailable() >= count; });
        return socket.read(count);
    }

    // The response head of an HTTP proxy, up to and with its empty line.
    QByteArray receiveHead() {
        // peek leaves the buffer untouched, so an incomplete head can be examined again when more
        // arrives. The empty line has to lie within the first 8192 bytes; the 4 added below covers
        // the marker itself.
        waitFor([&] { return socket.peek(8192).contains("\r\n\r\n"); });
        const QByteArray head = socket.peek(8192);
        return socket.read(head.indexOf("\r\n\r\n") + 4);
    }

    // Hands the connection over as a blocking descriptor of its own.
    int release() {
        // The duplicate refers to the same connection, so abort() can close Qt's descriptor while
        // this one stays open. abort() also drops unsent data, so a handshake must have had its
        // answer before this is called. Qt's sockets are non-blocking, hence the flag is cleared
        // afterwards.
        const int fd = ::dup(int(socket.socketDescriptor()));
        socket.abort();
        if (fd < 0)
            throw Error(QStringLiteral("Verbindung kann nicht übergeben werden"));
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return fd;
    }

private:
    void waitFor(const std::function<bool()>& ready) {
        while (!ready() && socket.state() == QAbstractSocket::ConnectedState &&
               !deadline.hasExpired())
            socket.waitForReadyRead(remainingMs(deadline));
        if (ready())
            return;
        if (deadline.hasExpired())
            throw Error(QStringLiteral("Zeitüberschreitung: der Proxy antwortet nicht"));
        throw Error(QStringLiteral("Der Proxy hat die Verbindung getrennt"));
    }

    QTcpSocket socket;
    QDeadlineTimer deadline;
};

// The SOCKS 4 request has room for a four-byte address only, so the name is resolved here and not
// by the proxy. IPv6 results are passed over.
QHostAddress ipv4Of(const QString& host) {
    QHostAddress address(host);
    if (!address.isNull() && address.protocol() == QAbstractSocket::IPv4Protocol)
        return address;
    for (const QHostAddress& a : QHostInfo::fromName(host).addresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a;
    throw Error(QStringLiteral("SOCKS4 braucht eine IPv4-Adresse, %1 hat keine").arg(host));
}

void socks4(RouteSocket& s, const QString& host, quint16 port, const ProxyRoute& proxy) {
    s.send(proxy::socks4Request(ipv4Of(host), port, proxy.user.toUtf8()));
    if (const QString why = proxy::socks4Verdict(s.receive(8)); !why.isEmpty())
        throw Error(why);
}

void socks5(RouteSocket& s, const QString& host, quint16 port, const ProxyRoute& proxy) {
    const bool withLogin = !proxy.user.isEmpty();
    s.send(proxy::socks5Greeting(withLogin));
    const QByteArray choice = s.receive(2);
    if (choice.at(0) != 5)
        throw Error(QStringLiteral("SOCKS5-Proxy antwortet nicht im SOCKS5-Protokoll"));
    // The proxy chooses the method. 2 starts the log-in, but only if it was offered; 0 goes
    // straight on to the connect request, even when a user is set; other values end the attempt.
    if (quint8(choice.at(1)) == 2 && withLogin) {
        s.send(proxy::socks5Login(proxy.user, proxy.password));
        if (s.receive(2).at(1) != 0)
            throw Error(QStringLiteral("SOCKS5-Proxy hat die Anmeldung abgelehnt"));
    } else if (choice.at(1) != 0) {
        throw Error(withLogin ? QStringLiteral("SOCKS5-Proxy bietet keine passende Anmeldung an")
                              : QStringLiteral("SOCKS5-Proxy verlangt eine Anmeldung"));
    }
    s.send(proxy::socks5Connect(host, port));
    // Five bytes are enough to compute the length for every address type. The remainder is read
    // and dropped: an IPv4 reply has 10 bytes, so 5 are left.
    const QByteArray head = s.receive(5);
    if (const QString why = proxy::socks5ReplyVerdict(quint8(head.at(1))); !why.isEmpty())
        throw Error(why);
    const int length = proxy::socks5ReplyLength(head);
    if (length < 0)
        throw Error(QStringLiteral("SOCKS5-Proxy antwortet nicht im SOCKS5-Protokoll"));
    s.receive(length - 5);
}

void httpTunnel(RouteSocket& s, const QString& host, quint16 port, const ProxyRoute& proxy) {
    s.send(proxy::httpConnect(host, port, proxy.user, proxy.password));
    if (const QString why = proxy::httpVerdict(s.receiveHead()); !why.isEmpty())
        throw Error(why);
}

} // namespace

ProxyRoute::Kind ProxyRoute::kindOf(const QString& fwType) {
    if (fwType == u"fwSOCKS4")
        return Kind::Socks4;
    if (fwType == u"fwSOCKS5")
        return Kind::Socks5;
    if (fwType == u"fwTunnel")
        return Kind::HttpConnect;
    // Unrecognised text lands here as well and leads to a direct connection.
    return Kind::None;
}

int openTcpRoute(const QString& host, quint16 port, const QString& localHost,
                 const ProxyRoute& proxy, const QDeadlineTimer& deadline) {
    if (host.isEmpty())
        throw Error(QStringLiteral("Kein Host angegeben"));
    RouteSocket s(deadline);
    s.bindLocal(localHost);
    const bool viaProxy = proxy.kind != ProxyRoute::Kind::None && !proxy.host.isEmpty();
    if (!viaProxy) {
        s.connectTo(host, port);
        return s.release();
    }
    // The TCP peer is now the proxy; the target's host and port travel only inside the handshake.
    s.connectTo(proxy.host, proxy.port);
    switch (proxy.kind) {
    case ProxyRoute::Kind::Socks4:
        socks4(s, host, port, proxy);
        break;
    case ProxyRoute::Kind::Socks5:
        socks5(s, host, port, proxy);
        break;
    // Only HttpConnect gets here, as None took the direct path above.
    default:
        httpTunnel(s, host, port, proxy);
        break;
    }
    return s.release();
}

} // namespace qvn

/*
 * Builds the messages a client sends to a SOCKS 4, SOCKS 5 or HTTP proxy and judges the answers,
 * without touching a socket or keeping state. Each builder returns one complete message, ready to
 * be written. The verdict functions return an empty string for success and a German reason
 * otherwise, so a caller only has to test for emptiness. For SOCKS 5 the order is greeting, log-in
 * if the proxy picks it, connect request, then reply code and reply length.
 */
#include "phonebooks/net/ProxyHandshake.h"

#include <QHostAddress>
#include <QtEndian>

namespace qvn::proxy {

namespace {
QByteArray portBytes(quint16 port) {
    // Network byte order, high byte first: port 389 is 0x0185 and becomes the bytes 01 85.
    QByteArray b(2, '\0');
    qToBigEndian(port, b.data());
    return b;
}
} // namespace

QByteArray socks4Request(const QHostAddress& target, quint16 port, const QByteArray& userId) {
    QByteArray req;
    req.append(char(4)).append(char(1)).append(portBytes(port));
    QByteArray address(4, '\0');
    qToBigEndian(target.toIPv4Address(), address.data());
    return req.append(address).append(userId).append('\0');
}

QString socks4Verdict(const QByteArray& reply) {
    // A SOCKS 4 reply starts with 0, not with the 4 of the request. The size test comes first
    // because at() needs a valid index.
    if (reply.size() < 2 || reply.at(0) != 0)
        return QStringLiteral("SOCKS4-Proxy antwortet nicht im SOCKS4-Protokoll");
    switch (quint8(reply.at(1))) {
    case 90:
        return {};
    case 92:
    case 93:
        return QStringLiteral("SOCKS4-Proxy verlangt eine Identd-Prüfung, die fehlschlug");
    default:
        return QStringLiteral("SOCKS4-Proxy hat die Verbindung abgelehnt");
    }
}

QByteArray socks5Greeting(bool withLogin) {
    QByteArray g;
    g.append(char(5));
    // The number of methods precedes the methods: 5 2 0 2 with a log-in, 5 1 0 without.
    if (withLogin)
        g.append(char(2)).append(char(0)).append(char(2));
    else
        g.append(char(1)).append(char(0));
    return g;
}

QByteArray socks5Login(const QString& user, const QString& password) {
    // Each length travels in one byte, so both fields are cut to 255 bytes, counted after the
    // UTF-8 conversion. User "ab" with password "xyz" gives 1 2 a b 3 x y z.
    const QByteArray u = user.toUtf8().left(255);
    const QByteArray p = password.toUtf8().left(255);
    QByteArray m;
    m.append(char(1)).append(char(u.size())).append(u).append(char(p.size())).append(p);
    return m;
}

QByteArray socks5Connect(const QString& host, quint16 port) {
    QByteArray req;
    req.append(char(5)).append(char(1)).append(char(0));
    QHostAddress address;
    // Literal addresses go out in binary as type 1 or 4. Text that does not parse as an address is
    // sent as a name of type 3, which leaves the lookup to the proxy.
    if (address.setAddress(host) && address.protocol() == QAbstractSocket::IPv4Protocol) {
        QByteArray a(4, '\0');
        qToBigEndian(address.toIPv4Address(), a.data());
        req.append(char(1)).append(a);
    } else if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        const Q_IPV6ADDR a = address.toIPv6Address();
        req.append(char(4)).append(reinterpret_cast<const char*>(a.c), 16);
    } else {
        const QByteArray name = host.toUtf8().left(255);
        req.append(char(3)).append(char(name.size())).append(name);
    }
    return req.append(portBytes(port));
}

int socks5ReplyLength(const QByteArray& head) {
    // Four leading bytes, the address and two port bytes make up the reply. A name carries its own
    // length in the fifth byte: 11 there gives 4 + 1 + 11 + 2 = 18. An unknown address type gives
    // -1.
    switch (quint8(head.at(3))) {
    case 1:
        return 4 + 4 + 2;
    case 4:
        return 4 + 16 + 2;
    case 3:
        return 4 + 1 + quint8(head.at(4)) + 2;
    default:
        return -1;
    }
}

QString socks5ReplyVerdict(quint8 code) {
    switch (code) {
    case 0:
        return {};
    case 2:
        return QStringLiteral("SOCKS5-Proxy: Verbindung durch Regeln verboten");
    case 3:
        return QStringLiteral("SOCKS5-Proxy: Netz nicht erreichbar");
    case 4:
        return QStringLiteral("SOCKS5-Proxy: Host nicht erreichbar");
    case 5:
        return QStringLiteral("SOCKS5-Proxy: Verbindung vom Ziel abgelehnt");
    case 6:
        return QStringLiteral("SOCKS5-Proxy: Zeitüberschreitung");
    default:
        return QStringLiteral("SOCKS5-Proxy: Fehler %1").arg(code);
    }
}

QByteArray httpConnect(const QString& host, quint16 port, const QString& user,
                       const QString& password) {
    QHostAddress address;
    // An IPv6 literal is bracketed to keep its colons apart from the one before the port: ::1 with
    // port 636 becomes [::1]:636.
    const bool v6 = address.setAddress(host) && address.protocol() == QAbstractSocket::IPv6Protocol;
    const QByteArray authority =
        (v6 ? '[' + host.toUtf8() + ']' : host.toUtf8()) + ':' + QByteArray::number(port);
    QByteArray req = "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n";
    if (!user.isEmpty())
        req +=
            "Proxy-Authorization: Basic " + (user + u':' + password).toUtf8().toBase64() + "\r\n";
    return req + "\r\n";
}

QString httpVerdict(const QByteArray& head) {
    const QList<QByteArray> status = head.left(head.indexOf('\r')).split(' ');
    if (status.size() < 2 || !status.at(0).startsWith("HTTP/"))
        return QStringLiteral("HTTP-Proxy antwortet nicht im HTTP-Protokoll");
    // A status that is not a number converts to 0 and so ends as a refusal.
    const int code = status.at(1).toInt();
    if (code >= 200 && code < 300)
        return {};
    if (code == 401 || code == 407)
        return QStringLiteral("HTTP-Proxy verlangt eine gültige Anmeldung (%1)").arg(code);
    return QStringLiteral("HTTP-Proxy hat den Tunnel abgelehnt (%1)").arg(code);
}

} // namespace qvn::proxy

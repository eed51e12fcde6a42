#pragma once

#include <QByteArray>
#include <QString>

class QHostAddress;

namespace qvn::proxy {

// The messages of the proxy handshakes a phonebook connection speaks before its own protocol:
// SOCKS 4 (RFC-less, the NEC original), SOCKS 5 (RFC 1928 with RFC 1929 log-in) and HTTP
// CONNECT (RFC 9110). Plain functions; the connection drives them over its socket.

// SOCKS 4 CONNECT to an IPv4 address; `userId` is sent as the user field.
QByteArray socks4Request(const QHostAddress& target, quint16 port, const QByteArray& userId);
// The reply's verdict: empty when granted, else the German reason.
QString socks4Verdict(const QByteArray& reply8);

// SOCKS 5 greeting offering "no log-in", and user/password when `withLogin`.
QByteArray socks5Greeting(bool withLogin);
QByteArray socks5Login(const QString& user, const QString& password);
// CONNECT to a host name or address.
QByteArray socks5Connect(const QString& host, quint16 port);
// Length of the whole CONNECT reply, from its first five bytes.
int socks5ReplyLength(const QByteArray& head5);
QString socks5ReplyVerdict(quint8 code);

// CONNECT request with a basic log-in when `user` is not empty.
QByteArray httpConnect(const QString& host, quint16 port, const QString& user,
                       const QString& password);
// The verdict of the response head (up to the empty line): empty for 2xx.
QString httpVerdict(const QByteArray& head);

} // namespace qvn::proxy

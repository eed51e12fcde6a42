#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QStringList>

namespace qvn {

// The hosts an incoming call may come from: the account's registrar and its outbound proxy.
// A call sent straight to the softphone by anyone else, bypassing the registrar, is refused:
// it could ring for any user name and hold the lines.
class TrustedSipPeers : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Trusts the hosts of `servers` ("host", "host:port", "sip:host:port;…"); a name is looked
    // up in the background, and until its answer no call from it is taken.
    void trust(const QStringList& servers);
    // Whether a request whose topmost Via header value is `via` came from a trusted host.
    bool sentByTrusted(const QString& via) const;
    // The address a request came from by its topmost Via: its "received" parameter, which the
    // stack sets on arrival where the packet's source differs from the sent-by host, or else
    // that host. Null when the value has neither.
    static QHostAddress sourceOf(const QString& via);
    // The host of "host", "host:port", "[v6]:port" or "sip:host:port;…".
    static QString hostOf(QString server);

private:
    QList<QHostAddress> m_addresses;
    QList<int> m_lookups;
};

} // namespace qvn

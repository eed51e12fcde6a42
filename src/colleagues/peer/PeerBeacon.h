#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>

namespace qvn {

struct PeerKeys;

// The discovery datagram a manager sends every few seconds: its identifier, the address and
// port of its channel server, when it was sent and a nonce, tagged with the group and
// authenticated with the group's beacon key. It has a fixed layout of bytes, so nothing of a
// datagram is read before its authentication holds; it carries no secret and no identity text.
struct PeerBeacon {
    enum class Check { Valid, OtherGroup, WrongKey, Malformed };
    static constexpr qsizetype Size = 99;
    static constexpr qsizetype NonceSize = 16;

    QString identifier;   // a UUID, as LanTethering spells it
    QHostAddress address; // IPv4 of the channel server; 0.0.0.0: the sender's address
    quint16 port = 0;
    qint64 sentMs = 0; // milliseconds since the epoch
    QByteArray nonce;  // NonceSize random bytes

    // A beacon sent now, with a fresh nonce.
    static PeerBeacon now(const QString& identifier, const QHostAddress& address, quint16 port);

    QByteArray encode(const PeerKeys& keys) const;
    // Decodes a datagram; only Valid fills `beacon`.
    static Check decode(const QByteArray& datagram, const PeerKeys& keys, PeerBeacon& beacon);
};

} // namespace qvn

#pragma once

#include <QByteArray>
#include <QString>

namespace qvn {

struct PeerKeys;

// The discovery datagram a manager sends every few seconds: its identifier and the port of its
// channel server, tagged with the group and authenticated with the group's beacon key. It
// carries no secret and no identity text.
struct PeerBeacon {
    enum class Check { Valid, OtherGroup, WrongKey, Malformed };

    QString identifier;
    quint16 port = 0;

    QByteArray encode(const PeerKeys& keys) const;
    // Decodes a datagram; only Valid fills `beacon`.
    static Check decode(const QByteArray& datagram, const PeerKeys& keys, PeerBeacon& beacon);
};

} // namespace qvn

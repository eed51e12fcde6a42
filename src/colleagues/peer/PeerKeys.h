#pragma once

#include <QByteArray>
#include <QString>

namespace qvn {

// The keys of one group, all derived from the group name and the group password: a master key
// by PBKDF2 (slow on purpose, so it is derived once per group and password in a process), and
// from it by HKDF the key that authenticates discovery beacons and the pre-shared key of the
// TLS channels. The password itself never leaves the machine.
struct PeerKeys {
    QByteArray groupTag;   // tells beacons of our group from others; no secret
    QByteArray beaconKey;  // HMAC key of the beacons
    QByteArray channelKey; // TLS pre-shared key

    static PeerKeys derive(const QString& group, const QString& password);
};

// HMAC-SHA256 of `data` under `key`.
QByteArray hmacSha256(const QByteArray& key, const QByteArray& data);

} // namespace qvn

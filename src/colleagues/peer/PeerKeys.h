#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>

namespace qvn {

// The keys of one group, all derived from the group name and the group password: a master key
// by PBKDF2 (slow on purpose, so it is derived once per group and password in a process, on a
// worker thread), and from it by HKDF the key that authenticates discovery beacons and the key
// the TLS channels' pre-shared keys come from. The password itself never leaves the machine.
struct PeerKeys {
    QByteArray groupTag;   // tells beacons of our group from others; no secret
    QByteArray beaconKey;  // HMAC key of the beacons
    QByteArray channelKey; // the pre-shared keys of the channels come from it

    static PeerKeys derive(const QString& group, const QString& password);
    // The same on a worker thread (one derivation per group and password in a process).
    static QFuture<PeerKeys> deriveLater(const QString& group, const QString& password);

    // The TLS pre-shared key for a channel whose connector names itself `pskIdentity`: only a
    // holder of the group key can answer for any identity.
    QByteArray channelKeyFor(const QByteArray& pskIdentity) const;
};

// HMAC-SHA256 of `data` under `key`.
QByteArray hmacSha256(const QByteArray& key, const QByteArray& data);

} // namespace qvn

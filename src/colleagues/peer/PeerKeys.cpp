/*
 * Derives a group's keys from its name and password and remembers them for the life of the
 * process. The cache has no lock, so calls to derive() must not overlap across threads.
 */
#include "colleagues/peer/PeerKeys.h"

#include <QCryptographicHash>
#include <QHash>
#include <QMessageAuthenticationCode>
#include <QPasswordDigestor>

namespace qvn {

namespace {
constexpr int Pbkdf2Rounds = 100000;
constexpr int KeyLength = 32;
constexpr int GroupTagLength = 16;

// HKDF-Expand (RFC 5869) for one block: enough for keys of 32 bytes.
QByteArray hkdfExpand(const QByteArray& master, const QByteArray& info) {
    // The appended byte is the counter of the first block.
    return hmacSha256(master, info + char(1));
}
} // namespace

QByteArray hmacSha256(const QByteArray& key, const QByteArray& data) {
    return QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Sha256);
}

PeerKeys PeerKeys::derive(const QString& group, const QString& password) {
    static QHash<QString, PeerKeys> derived;
    // The zero character keeps the pairs apart: "ab" with "c" and "a" with "bc" would otherwise
    // share an entry.
    const QString cacheKey = group + QChar(0) + password;
    if (auto found = derived.constFind(cacheKey); found != derived.constEnd())
        return *found;
    const QByteArray salt = "Quorvin tethering group " + group.toUtf8();
    const QByteArray master = QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, password.toUtf8(), salt, Pbkdf2Rounds, KeyLength);
    PeerKeys keys;
    // Depends on the name alone, so managers with different passwords still recognise the same
    // group.
    keys.groupTag = hmacSha256("Quorvin group tag", group.toUtf8()).left(GroupTagLength);
    keys.beaconKey = hkdfExpand(master, "beacon");
    keys.channelKey = hkdfExpand(master, "channel psk");
    derived.insert(cacheKey, keys);
    return keys;
}

} // namespace qvn

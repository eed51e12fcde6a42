/*
 * Derives a group's keys from its name and password and keeps them for the life of the process.
 * derive() looks in a table under a mutex and runs the slow PBKDF2 step in deriveNow() on a miss;
 * deriveLater() does the same on a pool thread. The HMAC helper here also serves the beacons.
 */
#include "colleagues/peer/PeerKeys.h"

#include <QCryptographicHash>
#include <QHash>
#include <QMessageAuthenticationCode>
#include <QMutex>
#include <QPasswordDigestor>
#include <QtConcurrent/QtConcurrentRun>

namespace qvn {

namespace {
constexpr int Pbkdf2Rounds = 100000;
constexpr int KeyLength = 32;
constexpr int GroupTagLength = 16;

// HKDF-Expand (RFC 5869) for one block: enough for keys of 32 bytes.
QByteArray hkdfExpand(const QByteArray& master, const QByteArray& info) {
    // The appended byte is the block counter; one HMAC-SHA256 output is exactly the 32 bytes
    // needed.
    return hmacSha256(master, info + char(1));
}

QString cacheKey(const QString& group, const QString& password) {
    // The separator keeps group "ab" with password "c" apart from "a" with "bc".
    return group + QChar(0) + password;
}

PeerKeys deriveNow(const QString& group, const QString& password) {
    const QByteArray salt = "Quorvin tethering group " + group.toUtf8();
    const QByteArray master = QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, password.toUtf8(), salt, Pbkdf2Rounds, KeyLength);
    PeerKeys keys;
    // Made without the password, so it needs no PBKDF2 result; its 16 bytes must match the
    // beacon's tag field.
    keys.groupTag = hmacSha256("Quorvin group tag", group.toUtf8()).left(GroupTagLength);
    keys.beaconKey = hkdfExpand(master, "beacon");
    keys.channelKey = hkdfExpand(master, "channel psk");
    return keys;
}
} // namespace

QByteArray hmacSha256(const QByteArray& key, const QByteArray& data) {
    return QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Sha256);
}

PeerKeys PeerKeys::derive(const QString& group, const QString& password) {
    // Held while deriving: who asks for the same keys meanwhile waits and takes them.
    static QMutex lock;
    static QHash<QString, PeerKeys> derived;
    QMutexLocker locked(&lock);
    const QString key = cacheKey(group, password);
    if (auto found = derived.constFind(key); found != derived.constEnd())
        return *found;
    const PeerKeys keys = deriveNow(group, password);
    derived.insert(key, keys);
    return keys;
}

QFuture<PeerKeys> PeerKeys::deriveLater(const QString& group, const QString& password) {
    return QtConcurrent::run([group, password] { return derive(group, password); });
}

QByteArray PeerKeys::channelKeyFor(const QByteArray& pskIdentity) const {
    // Both ends compute the same key from the identity the connector sends, and another identity
    // gives another key.
    return hmacSha256(channelKey, "channel of " + pskIdentity);
}

} // namespace qvn

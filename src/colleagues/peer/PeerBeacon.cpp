/*
 * Builds and checks the fixed 99-byte discovery datagram. now() stamps a beacon with the clock and
 * a random nonce, encode() lays the fields out at the offsets below and appends an HMAC over them,
 * and decode() runs its checks before it fills the caller's beacon. Both directions share the
 * offset constants, so a change of layout has to be made in both and in Size.
 */
#include "colleagues/peer/PeerBeacon.h"

#include "colleagues/peer/PeerKeys.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QUuid>
#include <QtEndian>

namespace qvn {

namespace {
// magic, version, group tag, identifier, IPv4 address, port, time, nonce, then the MAC over
// everything before it
const QByteArray Magic = QByteArrayLiteral("QVNB\x02");
constexpr qsizetype TagSize = 16;
constexpr qsizetype UuidSize = 16;
constexpr qsizetype MacSize = 32;
// The offsets chain from the 5 bytes of Magic: UUID at 21, address 37, port 41, time 43, nonce 51,
// MAC 67; 67 + 32 gives the 99 of Size.
constexpr qsizetype TagAt = 5;
constexpr qsizetype UuidAt = TagAt + TagSize;
constexpr qsizetype AddressAt = UuidAt + UuidSize;
constexpr qsizetype PortAt = AddressAt + 4;
constexpr qsizetype TimeAt = PortAt + 2;
constexpr qsizetype NonceAt = TimeAt + 8;
constexpr qsizetype MacAt = NonceAt + PeerBeacon::NonceSize;
static_assert(MacAt + MacSize == PeerBeacon::Size);

template <class T> void put(QByteArray& bytes, qsizetype at, T value) {
    qToBigEndian(value, bytes.data() + at);
}
template <class T> T get(const QByteArray& bytes, qsizetype at) {
    return qFromBigEndian<T>(bytes.constData() + at);
}

// Compares in time independent of where the first difference is.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}
} // namespace

PeerBeacon PeerBeacon::now(const QString& identifier, const QHostAddress& address, quint16 port) {
    QByteArray nonce(NonceSize, Qt::Uninitialized);
    QRandomGenerator::system()->generate(nonce.begin(), nonce.end());
    return {identifier, address, port, QDateTime::currentMSecsSinceEpoch(), nonce};
}

QByteArray PeerBeacon::encode(const PeerKeys& keys) const {
    QByteArray bytes(MacAt, '\0');
    bytes.replace(0, Magic.size(), Magic);
    bytes.replace(TagAt, TagSize, keys.groupTag.left(TagSize));
    bytes.replace(UuidAt, UuidSize, QUuid::fromString(identifier).toRfc4122());
    put(bytes, AddressAt, quint32(address.toIPv4Address()));
    put(bytes, PortAt, port);
    put(bytes, TimeAt, sentMs);
    // replace() swaps 16 bytes for whatever it is given, so a shorter nonce would shrink the
    // datagram, and decode() would answer Malformed for its size.
    bytes.replace(NonceAt, NonceSize, nonce.left(NonceSize));
    return bytes + hmacSha256(keys.beaconKey, bytes);
}

PeerBeacon::Check PeerBeacon::decode(const QByteArray& datagram, const PeerKeys& keys,
                                     PeerBeacon& beacon) {
    if (datagram.size() != Size || !datagram.startsWith(Magic))
        return Check::Malformed;
    // The tag comes from the group name alone, so a sender with our group name but another
    // password passes here and fails at the MAC: that tells WrongKey from OtherGroup.
    if (!sameBytes(datagram.mid(TagAt, TagSize), keys.groupTag))
        return Check::OtherGroup;
    if (!sameBytes(datagram.mid(MacAt), hmacSha256(keys.beaconKey, datagram.left(MacAt))))
        return Check::WrongKey;
    // Authentic from here on; the values are still checked, a member may run a broken copy.
    const QUuid uuid = QUuid::fromRfc4122(QByteArrayView(datagram.constData() + UuidAt, UuidSize));
    const quint16 port = get<quint16>(datagram, PortAt);
    // encode() turns an identifier that is no UUID into 16 zero bytes, which arrive here as the
    // null UUID.
    if (uuid.isNull() || port == 0)
        return Check::Malformed;
    beacon.identifier = uuid.toString(QUuid::WithoutBraces).toUpper();
    beacon.address = QHostAddress(get<quint32>(datagram, AddressAt));
    beacon.port = port;
    beacon.sentMs = get<qint64>(datagram, TimeAt);
    beacon.nonce = datagram.mid(NonceAt, NonceSize);
    return Check::Valid;
}

} // namespace qvn

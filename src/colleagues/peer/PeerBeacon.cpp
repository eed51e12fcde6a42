/*
 * Packs a beacon into a CBOR datagram and reads it back, with an HMAC over the encoded fields
 * under the group's beacon key. Sender and receiver both build the signed bytes through fields(),
 * so the two ends must agree on it exactly. decode() checks shape first, then group tag, then MAC,
 * and writes the caller's beacon after the last check.
 */
#include "colleagues/peer/PeerBeacon.h"

#include "colleagues/peer/PeerKeys.h"

#include <QCborMap>
#include <QCborValue>

namespace qvn {

namespace {
const QString Magic = QStringLiteral("QVN-TETH-1");

// QCborMap keeps insertion order, so changing the order, a key or a value type here changes the
// signed bytes, and the MAC no longer matches that of managers built differently.
QCborMap fields(const PeerBeacon& beacon, const QByteArray& groupTag) {
    QCborMap map;
    map.insert(QStringLiteral("m"), Magic);
    map.insert(QStringLiteral("id"), beacon.identifier);
    map.insert(QStringLiteral("p"), beacon.port);
    map.insert(QStringLiteral("g"), groupTag);
    return map;
}
} // namespace

QByteArray PeerBeacon::encode(const PeerKeys& keys) const {
    QCborMap map = fields(*this, keys.groupTag);
    const QByteArray mac = hmacSha256(keys.beaconKey, map.toCborValue().toCbor());
    QCborMap signedMap;
    signedMap.insert(QStringLiteral("b"), map);
    signedMap.insert(QStringLiteral("mac"), mac);
    return signedMap.toCborValue().toCbor();
}

PeerBeacon::Check PeerBeacon::decode(const QByteArray& datagram, const PeerKeys& keys,
                                     PeerBeacon& beacon) {
    const QCborValue value = QCborValue::fromCbor(datagram);
    if (!value.isMap())
        return Check::Malformed;
    const QCborMap map = value[QStringLiteral("b")].toMap();
    if (map.value(QStringLiteral("m")).toString() != Magic)
        return Check::Malformed;
    PeerBeacon candidate;
    candidate.identifier = map.value(QStringLiteral("id")).toString();
    // A missing or non-integer port reads as 0 and is refused below. The 64-bit value is
    // range-checked before narrowing, as 65537 would otherwise become port 1.
    const qint64 port = map.value(QStringLiteral("p")).toInteger();
    if (candidate.identifier.isEmpty() || port <= 0 || port > 65535)
        return Check::Malformed;
    candidate.port = quint16(port);
    // Another group has another beacon key and would fail the MAC as well; testing the tag first
    // keeps WrongKey for managers that name our group but hold a different password.
    if (map.value(QStringLiteral("g")).toByteArray() != keys.groupTag)
        return Check::OtherGroup;
    // Recomputed over our own encoding of the fields, so nothing unsigned slips through.
    const QByteArray expected =
        hmacSha256(keys.beaconKey, fields(candidate, keys.groupTag).toCborValue().toCbor());
    if (value[QStringLiteral("mac")].toByteArray() != expected)
        return Check::WrongKey;
    beacon = candidate;
    return Check::Valid;
}

} // namespace qvn

// The beacon decoder on any datagram, and on datagrams that pass its authentication (the input
// gets our group tag and a correct MAC), so the checks behind it are reached as well.
#include "colleagues/peer/PeerBeacon.h"
#include "colleagues/peer/PeerKeys.h"

#include <cstddef>
#include <cstdint>

using namespace qvn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const PeerKeys keys = PeerKeys::derive(QStringLiteral("Fuzz"), QStringLiteral("Fuzz"));
    const QByteArray datagram(reinterpret_cast<const char*>(data), qsizetype(size));
    PeerBeacon beacon;
    PeerBeacon::decode(datagram, keys, beacon);

    constexpr qsizetype MacSize = 32;
    if (datagram.size() >= 21 && datagram.size() <= PeerBeacon::Size) {
        QByteArray authentic = datagram.left(PeerBeacon::Size - MacSize);
        authentic.replace(0, 5, QByteArrayLiteral("QVNB\x02"));
        authentic.replace(5, 16, keys.groupTag);
        authentic += hmacSha256(keys.beaconKey, authentic);
        if (PeerBeacon::decode(authentic, keys, beacon) == PeerBeacon::Check::Valid &&
            (beacon.port == 0 || beacon.identifier.isEmpty()))
            __builtin_trap(); // an authentic beacon must still be a usable one
    }
    return 0;
}

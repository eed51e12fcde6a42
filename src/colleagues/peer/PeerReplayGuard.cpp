#include "colleagues/peer/PeerReplayGuard.h"

#include "colleagues/peer/PeerBeacon.h"

namespace qvn {

namespace {
// Fifty members beaconing every two seconds on two adapters stay far below this; a member that
// floods us with beacons is refused until the window has passed, never let in twice.
constexpr qsizetype MaxRemembered = 65536;
} // namespace

bool PeerReplayGuard::accept(const PeerBeacon& beacon, qint64 nowMs) {
    if (beacon.sentMs < nowMs - WindowMs || beacon.sentMs > nowMs + WindowMs)
        return false;
    if (m_seen.contains(beacon.nonce))
        return false;
    if (m_seen.size() >= MaxRemembered)
        forgetOlderThan(nowMs - WindowMs);
    if (m_seen.size() >= MaxRemembered)
        return false;
    m_seen.insert(beacon.nonce, beacon.sentMs);
    return true;
}

void PeerReplayGuard::forgetOlderThan(qint64 ms) {
    m_seen.removeIf([ms](const auto& entry) { return entry.value() < ms; });
}

} // namespace qvn

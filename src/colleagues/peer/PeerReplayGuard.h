#pragma once

#include <QByteArray>
#include <QHash>

namespace qvn {

struct PeerBeacon;

// Lets an authentic beacon through once: a beacon sent outside the window around our own clock,
// or one whose nonce came before, is a recording someone plays back.
class PeerReplayGuard {
public:
    // Wide enough for workstation clocks that are set by hand.
    static constexpr qint64 WindowMs = 120 * 1000;

    bool accept(const PeerBeacon& beacon, qint64 nowMs);

private:
    void forgetOlderThan(qint64 ms);

    // Nonces seen within the window, with the time their beacon was sent.
    QHash<QByteArray, qint64> m_seen;
};

} // namespace qvn

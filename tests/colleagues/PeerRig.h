#pragma once

#include "colleagues/peer/LanTethering.h"

#include <QSignalSpy>
#include <memory>
#include <vector>

namespace qvn::test {

// Peer-service instances on the loopback adapter with a port and group of their own, and
// short keep-alive times, so a lost peer is noticed within a second or two.
struct PeerRig {
    quint16 port;
    QString group;

    PeerRig();
    qvn::PeerNetwork network() const;
    // A member set up but not yet started.
    std::unique_ptr<qvn::LanTethering> make(const QString& text,
                                            const QString& password = QStringLiteral("Brisola"),
                                            const QString& group = {}) const;
    std::unique_ptr<qvn::LanTethering> start(const QString& text,
                                             const QString& password = QStringLiteral("Brisola"),
                                             const QString& group = {}) const;
};

// True when every peer has `count` paired managers within `ms`.
bool waitPaired(const std::vector<qvn::TetheringService*>& peers, int count, int ms = 10000);

} // namespace qvn::test

#include "PeerRig.h"

#include <QCoreApplication>
#include <QTest>
#include <QUuid>

namespace qvn::test {

// The port lies between 40000 and 59999: process 43210 gets 43210. The random group keeps runs
// apart that land on the same port.
PeerRig::PeerRig()
    : port(quint16(40000 + QCoreApplication::applicationPid() % 20000))
    , group(QStringLiteral("Test-") + QUuid::createUuid().toString(QUuid::Id128).left(8)) {}

qvn::PeerNetwork PeerRig::network() const {
    qvn::PeerNetwork network;
    network.port = port;
    network.adapter = QStringLiteral("lo");
    network.timing = {300, 200, 1000};
    return network;
}

std::unique_ptr<qvn::LanTethering> PeerRig::make(const QString& text, const QString& password,
                                                 const QString& otherGroup) const {
    auto peer = std::make_unique<qvn::LanTethering>(network());
    peer->setText(text);
    peer->setPassword(password);
    peer->setGroup(otherGroup.isEmpty() ? group : otherGroup);
    return peer;
}

std::unique_ptr<qvn::LanTethering> PeerRig::start(const QString& text, const QString& password,
                                                  const QString& otherGroup) const {
    auto peer = make(text, password, otherGroup);
    peer->autoConnect();
    return peer;
}

bool waitPaired(const std::vector<qvn::TetheringService*>& peers, int count, int ms) {
    return QTest::qWaitFor(
        [&] {
            // The count must match exactly, so one pairing too many also keeps the wait from
            // succeeding.
            for (qvn::TetheringService* peer : peers)
                if (peer->pairedManagers().size() != count)
                    return false;
            return true;
        },
        ms);
}

} // namespace qvn::test

// The peer service's wire pieces: frames that arrive in any chunks, oversized frames, and
// beacons of other groups, with another password, or tampered with.
#include "colleagues/peer/PeerBeacon.h"
#include "colleagues/peer/PeerFrames.h"
#include "colleagues/peer/PeerKeys.h"

#include <QCborMap>
#include <QtEndian>
#include <QtTest>

using namespace qvn;

// Works on byte arrays alone, with no sockets and no event loop, so a failure here points at the
// encoding and not at timing.
class TstPeerWire : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void framesSurviveAnySplit() {
        QCborMap a;
        a.insert(QStringLiteral("v"), QStringLiteral("CALL;Anna; Berg"));
        QCborMap b;
        // Longer than the largest chunk, so this frame arrives in pieces even at 4096 bytes, where
        // the first chunk holds all of the small frame and the start of this one.
        b.insert(QStringLiteral("v"), QString(5000, QLatin1Char('x')));
        const QByteArray stream = PeerFrames::encode(a) + PeerFrames::encode(b);
        for (int chunk : {1, 3, 7, 4096}) {
            PeerFrames frames;
            QList<QCborMap> got;
            for (qsizetype at = 0; at < stream.size(); at += chunk) {
                QVERIFY(frames.append(stream.mid(at, chunk)));
                // A loop, because one chunk can complete more than one frame. With single bytes,
                // most rounds yield nothing.
                while (auto frame = frames.next())
                    got << *frame;
            }
            QCOMPARE(got.size(), 2);
            QCOMPARE(got[0], a);
            QCOMPARE(got[1], b);
        }
    }

    void oversizedOrBrokenFramesFail() {
        PeerFrames oversized;
        QByteArray header(4, Qt::Uninitialized);
        // The header is the body length as four big-endian bytes. One byte over the limit is
        // refused from the header alone, before any body arrives.
        qToBigEndian(quint32(PeerFrames::MaxFrameSize + 1), header.data());
        QVERIFY(!oversized.append(header));
        QVERIFY(!oversized.next());

        PeerFrames broken; // a frame whose body is no map
        QByteArray frame(4, Qt::Uninitialized);
        qToBigEndian(quint32(1), frame.data());
        // 0x01 is valid CBOR, the integer 1, and its length fits, so append accepts it. The error
        // shows when the frame is taken out.
        QVERIFY(broken.append(frame + char(0x01)));
        QVERIFY(!broken.next());
        // next() is also empty while a frame is incomplete; failed() tells the two cases apart.
        QVERIFY(broken.failed());
    }

    void beaconsAreCheckedByGroupAndPassword() {
        const PeerKeys ours =
            PeerKeys::derive(QStringLiteral("Zentrale"), QStringLiteral("Brisola"));
        const QByteArray datagram = PeerBeacon{QStringLiteral("ABC"), 4711}.encode(ours);
        PeerBeacon got;
        QCOMPARE(PeerBeacon::decode(datagram, ours, got), PeerBeacon::Check::Valid);
        QCOMPARE(got.identifier, QStringLiteral("ABC"));
        QCOMPARE(got.port, quint16(4711));
        QVERIFY(!datagram.contains("Brisola"));

        const PeerKeys otherGroup =
            PeerKeys::derive(QStringLiteral("Lager"), QStringLiteral("Brisola"));
        // Another group is told apart from a wrong password, so a foreign group on the same
        // network need not count as a failed login.
        QCOMPARE(PeerBeacon::decode(datagram, otherGroup, got), PeerBeacon::Check::OtherGroup);
        const PeerKeys otherPassword =
            PeerKeys::derive(QStringLiteral("Zentrale"), QStringLiteral("geheim"));
        QCOMPARE(PeerBeacon::decode(datagram, otherPassword, got), PeerBeacon::Check::WrongKey);
        QVERIFY(ours.channelKey != otherPassword.channelKey);
        // The password yields separate keys for beacon and channel.
        QVERIFY(ours.channelKey != ours.beaconKey);

        QByteArray tampered = datagram;
        // The new identifier has the same length, so the layout stays intact and only the key
        // check can notice the change. The comparison below makes sure that something was replaced
        // at all.
        tampered.replace("ABC", "ABD");
        QVERIFY(tampered != datagram);
        QCOMPARE(PeerBeacon::decode(tampered, ours, got), PeerBeacon::Check::WrongKey);
        QCOMPARE(PeerBeacon::decode("garbage", ours, got), PeerBeacon::Check::Malformed);
    }
};

QTEST_GUILESS_MAIN(TstPeerWire)
#include "tst_peerwire.moc"

// The peer service's wire pieces against what a hostile LAN sends: frames that arrive in any
// chunks, oversized, truncated or malformed frames (the byte strings that crashed the parser
// included), beacons of other groups, with another password, tampered with, cut short or
// garbage, and beacons played back.
#include "colleagues/peer/PeerBeacon.h"
#include "colleagues/peer/PeerFrames.h"
#include "colleagues/peer/PeerKeys.h"
#include "colleagues/peer/PeerReplayGuard.h"

#include <QCborMap>
#include <QDateTime>
#include <QRandomGenerator>
#include <QtEndian>
#include <QtTest>

using namespace qvn;

namespace {
// Serves as the identifier in both the hello and the beacons, so decoded values can be compared
// with it.
const QString Someone = QStringLiteral("0B9A6D52-5C1E-4F7A-9C53-2D7E1B0A4C11");

// Puts the body's length before it as 4 bytes, most significant first and not counting themselves:
// a body of 6 bytes starts with 00 00 00 06. Done by hand, because PeerFrames::encode takes a map
// and could not wrap a broken body.
QByteArray framed(const QByteArray& body) {
    QByteArray header(4, Qt::Uninitialized);
    qToBigEndian(quint32(body.size()), header.data());
    return header + body;
}

// The bare body without its length prefix. Cut short or extended by a byte it also supplies
// malformed cases.
QByteArray helloBody() {
    QCborMap hello;
    hello.insert(QStringLiteral("k"), QStringLiteral("hello"));
    hello.insert(QStringLiteral("id"), Someone);
    hello.insert(QStringLiteral("text"), QStringLiteral("Berg, Anna - 11"));
    return hello.toCborValue().toCbor();
}

// Derived on the first call and then shared, so the 20000 rounds of the garbage test do not derive
// the keys again.
const PeerKeys& ours() {
    static const PeerKeys keys =
        PeerKeys::derive(QStringLiteral("Zentrale"), QStringLiteral("Brisola"));
    return keys;
}

// Every call makes a new beacon with a nonce of its own, which the replay test relies on.
PeerBeacon beacon(quint16 port = 4711) {
    return PeerBeacon::now(Someone, QHostAddress(QStringLiteral("10.200.0.7")), port);
}
} // namespace

// Everything here runs in memory on byte arrays; no socket is opened, and times are handed to the
// replay guard as plain numbers.
class TstPeerWire : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void framesSurviveAnySplit() {
        QCborMap a;
        a.insert(QStringLiteral("v"), QStringLiteral("CALL;Anna; Berg"));
        QCborMap b;
        // Longer than the largest chunk below, so even pieces of 4096 bytes split this frame.
        b.insert(QStringLiteral("v"), QString(5000, QLatin1Char('x')));
        const QByteArray stream = PeerFrames::encode(a) + PeerFrames::encode(b);
        // Chunks of 1 and 3 bytes cut through the 4-byte length prefix itself, 7 cuts just behind
        // it, and the first 4096 bytes hold the whole small frame plus the start of the large one.
        for (int chunk : {1, 3, 7, 4096}) {
            PeerFrames frames;
            QList<QCborMap> got;
            for (qsizetype at = 0; at < stream.size(); at += chunk) {
                QVERIFY(frames.append(stream.mid(at, chunk)));
                // Drained after each append, since one chunk can complete a frame and already
                // begin the next.
                while (auto frame = frames.next())
                    got << *frame;
            }
            QCOMPARE(got.size(), 2);
            QCOMPARE(got[0], a);
            QCOMPARE(got[1], b);
        }
    }

    void malformedFramesFail_data() {
        QTest::addColumn<QByteArray>("body");
        // a2 announces two entries and 61 62 is the key "b". Its value ab opens a map of 11, whose
        // first key a4 opens a map of 4, and the last 61 promises one character that never comes.
        QTest::newRow("truncated map (crashed fromCbor)") << QByteArray::fromHex("a26162aba461");
        QTest::newRow("no map") << QByteArray::fromHex("01");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("number value") << QByteArray::fromHex("a1616b1b7fffffffffffffff");
        QTest::newRow("float value 1.46e19") << QByteArray::fromHex("a16170fb43e95a5f0a6a0c5e");
        QTest::newRow("nested map") << QByteArray::fromHex("a1616ba1616b616b");
        QTest::newRow("byte-string key") << QByteArray::fromHex("a1416b616b");
        // Both entries have the key "k", with the values "a" and "b". The frame is refused, so
        // neither value wins.
        QTest::newRow("duplicate key") << QByteArray::fromHex("a2616b6161616b6162");
        // 7b is followed by an 8-byte length that lies only 256 below 2^64. Added to a read
        // position it would wrap around, so it has to be compared with the bytes that are left.
        QTest::newRow("string longer than the body")
            << QByteArray::fromHex("a1616b7bffffffffffffff00");
        // The entry count is 1 followed by 32 zero bits, so a count cut down to 32 bits would read
        // as 0. Only a single entry follows.
        QTest::newRow("map of 2^32 entries") << QByteArray::fromHex("bb0000000100000000616b6161");
        QTest::newRow("key too long")
            << QByteArray::fromHex("a1716b6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b6161");
        QTest::newRow("bytes after the map") << helloBody() + char(0x01);
        QTest::newRow("unterminated indefinite map") << QByteArray::fromHex("bf616b6161");
        QByteArray manyFields = QByteArray::fromHex("b1"); // 17 entries
        // Entry i gets the key 'a' + i, from "a" to "q", and the value "x". The keys all differ,
        // so the number of fields is the only reason to refuse.
        for (int i = 0; i < 17; ++i)
            manyFields += QByteArray::fromHex("61") + char('a' + i) + QByteArray::fromHex("6178");
        QTest::newRow("too many fields") << manyFields;
        const QByteArray hello = helloBody();
        // The cuts run from the map's first byte alone to a hello that lacks just its last byte.
        for (qsizetype cut : {qsizetype(1), qsizetype(2), hello.size() / 2, hello.size() - 1})
            QTest::addRow("hello cut to %d bytes", int(cut)) << hello.left(cut);
    }
    void malformedFramesFail() {
        QFETCH(QByteArray, body);
        QVERIFY(!PeerFrames::decodeBody(body));
        PeerFrames frames;
        // The length prefix is correct, so append() takes the bytes; the broken body comes to
        // light only in next(), which then marks the stream as failed.
        QVERIFY(frames.append(framed(body)));
        QVERIFY(!frames.next());
        QVERIFY(frames.failed());
        QVERIFY(!frames.append(framed(helloBody()))); // dropped for good
    }

    void wellFormedFramesPass() {
        const std::optional<QCborMap> hello = PeerFrames::decodeBody(helloBody());
        QVERIFY(hello);
        QCOMPARE(hello->value(QStringLiteral("id")).toString(), Someone);
        // An indefinite map of chunked strings is a map of text all the same.
        const auto chunked = PeerFrames::decodeBody(QByteArray::fromHex("bf616b7f61616162ffff"));
        QVERIFY(chunked);
        QCOMPARE(chunked->value(QStringLiteral("k")).toString(), QStringLiteral("ab"));
    }

    void randomGarbageNeverCrashesTheDecoders() {
        // The fixed seed gives the same bytes on every run, so a failing round can be repeated.
        QRandomGenerator random(29);
        for (int round = 0; round < 20000; ++round) {
            QByteArray bytes(random.bounded(1, 128), Qt::Uninitialized);
            for (char& c : bytes)
                c = char(random.bounded(256));
            // Only 16 of 256 first bytes announce a map of up to 15 entries. Forcing one in every
            // second round takes more of the garbage past the first check.
            if (round % 2)
                bytes[0] = char(0xa0 | random.bounded(16)); // starts like a map
            // The result is ignored, since random bytes may happen to be well formed; here it
            // counts only that the call returns. A beacon needs the right key as well, so it must
            // never come out valid.
            PeerFrames::decodeBody(bytes);
            PeerBeacon got;
            QVERIFY(PeerBeacon::decode(bytes, ours(), got) != PeerBeacon::Check::Valid);
        }
    }

    void oversizedFramesFail() {
        PeerFrames oversized;
        QByteArray header(4, Qt::Uninitialized);
        qToBigEndian(quint32(PeerFrames::MaxFrameSize + 1), header.data());
        // Only the 4 header bytes have been handed over. The announced length is refused right
        // there, before any of the body is collected.
        QVERIFY(!oversized.append(header));
        QVERIFY(!oversized.next());
    }

    void beaconsAreCheckedByGroupAndPassword() {
        const PeerBeacon sent = beacon();
        const QByteArray datagram = sent.encode(ours());
        QCOMPARE(datagram.size(), PeerBeacon::Size);
        PeerBeacon got;
        QCOMPARE(PeerBeacon::decode(datagram, ours(), got), PeerBeacon::Check::Valid);
        QCOMPARE(got.identifier, Someone);
        QCOMPARE(got.address, QHostAddress(QStringLiteral("10.200.0.7")));
        QCOMPARE(got.port, quint16(4711));
        // The send time and the nonce have to survive the trip unchanged, because the replay guard
        // decides by them.
        QCOMPARE(got.sentMs, sent.sentMs);
        QCOMPARE(got.nonce, sent.nonce);
        QVERIFY(!datagram.contains("Brisola"));
        QVERIFY(beacon().nonce != sent.nonce);

        const PeerKeys otherGroup =
            PeerKeys::derive(QStringLiteral("Lager"), QStringLiteral("Brisola"));
        // Only the group differs, and the answer is OtherGroup although the password is the same.
        // With the group right and the password wrong it is WrongKey, so the receiver can tell a
        // stranger from a mistyped password.
        QCOMPARE(PeerBeacon::decode(datagram, otherGroup, got), PeerBeacon::Check::OtherGroup);
        const PeerKeys otherPassword =
            PeerKeys::derive(QStringLiteral("Zentrale"), QStringLiteral("geheim"));
        QCOMPARE(PeerBeacon::decode(datagram, otherPassword, got), PeerBeacon::Check::WrongKey);
        QVERIFY(ours().channelKey != otherPassword.channelKey);
        // Beacons and channels use separate keys, and each identity gets a channel key of its own.
        QVERIFY(ours().channelKey != ours().beaconKey);
        QVERIFY(ours().channelKeyFor("QVN2 a") != ours().channelKeyFor("QVN2 b"));
    }

    void tamperedOrCutBeaconsNeverPass() {
        const QByteArray datagram = beacon().encode(ours());
        PeerBeacon got;
        // Flips the lowest bit of one byte at a time, through the whole datagram. Which check
        // catches it depends on the position, so the test asks only that the result is not Valid.
        for (qsizetype at = 0; at < datagram.size(); ++at) {
            QByteArray tampered = datagram;
            tampered[at] = char(tampered[at] ^ 0x01);
            QVERIFY2(PeerBeacon::decode(tampered, ours(), got) != PeerBeacon::Check::Valid,
                     qPrintable(QString::number(at)));
        }
        // Every shorter length, the empty datagram included, must be refused as malformed, and so
        // must one byte too many.
        for (qsizetype size = 0; size < datagram.size(); ++size)
            QCOMPARE(PeerBeacon::decode(datagram.left(size), ours(), got),
                     PeerBeacon::Check::Malformed);
        QCOMPARE(PeerBeacon::decode(datagram + 'x', ours(), got), PeerBeacon::Check::Malformed);
        QCOMPARE(PeerBeacon::decode(QByteArray::fromHex("a26162aba461"), ours(), got),
                 PeerBeacon::Check::Malformed);
        // Authentic but unusable: a port of 0 or no identifier.
        QCOMPARE(PeerBeacon::decode(beacon(0).encode(ours()), ours(), got),
                 PeerBeacon::Check::Malformed);
        PeerBeacon nobody = beacon();
        nobody.identifier.clear();
        QCOMPARE(PeerBeacon::decode(nobody.encode(ours()), ours(), got),
                 PeerBeacon::Check::Malformed);
    }

    void playedBackBeaconsAreRefused() {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        PeerReplayGuard guard;
        PeerBeacon fresh = beacon();
        fresh.sentMs = now;
        QVERIFY(guard.accept(fresh, now));
        QVERIFY(!guard.accept(fresh, now + 10)); // the same nonce again
        PeerBeacon next = beacon();
        next.sentMs = now + 2000;
        QVERIFY(guard.accept(next, now + 2000));
        PeerBeacon old = beacon();
        // One millisecond outside the window. The beacon has a nonce the guard has not seen, so
        // its age alone is the reason for refusing it; the same holds for the one from the future.
        old.sentMs = now - PeerReplayGuard::WindowMs - 1;
        QVERIFY(!guard.accept(old, now));
        PeerBeacon future = beacon();
        future.sentMs = now + PeerReplayGuard::WindowMs + 1;
        QVERIFY(!guard.accept(future, now));
        // Clocks a minute apart still pair.
        PeerBeacon skewed = beacon();
        skewed.sentMs = now - 60 * 1000;
        QVERIFY(guard.accept(skewed, now));
    }
};

QTEST_GUILESS_MAIN(TstPeerWire)
#include "tst_peerwire.moc"

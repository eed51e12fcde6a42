// Members of the colleague network against a hostile LAN on the loopback adapter: a burst of
// malformed datagrams, malformed frames on an authenticated channel, a flood of connections
// that never start TLS, and a colleague's beacons played back from another address. After
// each, the member is alive and pairs with a real colleague.
#include "PeerRig.h"

#include "colleagues/peer/PeerBeacon.h"
#include "colleagues/peer/PeerFrames.h"
#include "colleagues/peer/PeerKeys.h"

#include <QNetworkInterface>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSslCipher>
#include <QSslPreSharedKeyAuthenticator>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QUuid>
#include <QtEndian>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

using namespace qvn;

namespace {
const QHostAddress Elsewhere(QStringLiteral("127.0.0.2"));

// The two members of a pair ordered as they pair: the connector has the smaller identifier.
struct Pair {
    std::unique_ptr<LanTethering> acceptor;
    std::unique_ptr<LanTethering> connector;
};
Pair pair(const test::PeerRig& rig) {
    auto a = rig.make(QStringLiteral("Berg, Anna - 11"));
    auto b = rig.make(QStringLiteral("Cramer, Bert - 12"));
    if (a->identifier() < b->identifier())
        return {std::move(b), std::move(a)};
    return {std::move(a), std::move(b)};
}

bool listening(LanTethering& member) {
    return QTest::qWaitFor([&] { return member.channelPort() != 0; }, 5000);
}

// The port a process listens on over TCP, from ss.
quint16 tcpPortOf(qint64 pid) {
    QProcess ss;
    ss.start(QStringLiteral("ss"), {QStringLiteral("-Hltnp")});
    ss.waitForFinished(5000);
    const QRegularExpression line(QStringLiteral("127\\.0\\.0\\.1:(\\d+) .*pid=%1,").arg(pid));
    for (const QString& row : QString::fromLatin1(ss.readAllStandardOutput()).split('\n'))
        if (const auto m = line.match(row); m.hasMatch())
            return quint16(m.captured(1).toUInt());
    return 0;
}

QByteArray framed(const QByteArray& body) {
    QByteArray header(4, Qt::Uninitialized);
    qToBigEndian(quint32(body.size()), header.data());
    return header + body;
}
} // namespace

class TstHostilePeers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        rlimit files{};
        QCOMPARE(getrlimit(RLIMIT_NOFILE, &files), 0);
        files.rlim_cur = files.rlim_max;
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &files), 0);
    }

    void malformedDatagramBurstLeavesTheMemberPairing() {
        test::PeerRig rig;
        auto a = rig.start(QStringLiteral("Berg, Anna - 11"));
        QVERIFY(listening(*a));
        const PeerKeys keys = PeerKeys::derive(rig.group, QStringLiteral("Brisola"));
        const QByteArray real =
            PeerBeacon::now(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
                            QHostAddress::LocalHost, 1)
                .encode(keys);
        QList<QByteArray> burst{
            QByteArray::fromHex("a26162aba461"),
            // the earlier layout: a CBOR map with a port of 1.46e19
            QByteArray::fromHex("a26162a4616d6a51564e2d544554482d3161696441416170fb43e95a5f0a6a0c5e"
                                "616740636d616340"),
            QByteArray(70000 / 2, '\xa2')};
        for (qsizetype cut = 1; cut < real.size(); cut += 7)
            burst << real.left(cut);
        QRandomGenerator random(29);
        while (burst.size() < 1000) {
            QByteArray junk(random.bounded(1, 200), Qt::Uninitialized);
            for (char& c : junk)
                c = char(random.bounded(256));
            junk[0] = char(0xa0 | random.bounded(16));
            burst << junk;
        }
        QUdpSocket out;
        for (const QByteArray& datagram : std::as_const(burst))
            out.writeDatagram(datagram, QHostAddress::LocalHost, rig.port);
        QTest::qWait(300);
        auto b = rig.start(QStringLiteral("Cramer, Bert - 12"));
        QVERIFY(test::waitPaired({a.get(), b.get()}, 1));
    }

    void malformedFramesOnAChannelDropItAndTheMemberStillPairs_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("truncated map") << framed(QByteArray::fromHex("a26162aba461"));
        QTest::newRow("no map") << framed(QByteArray::fromHex("1bffffffffffffffff"));
        QTest::newRow("oversized") << QByteArray::fromHex("7fffffff") + QByteArray(64, 'x');
        QTest::newRow("hello from somebody else")
            << PeerFrames::encode(QCborMap{{QStringLiteral("k"), QStringLiteral("hello")},
                                           {QStringLiteral("id"), QUuid::createUuid().toString()},
                                           {QStringLiteral("profile"), QStringLiteral("x")}});
    }
    void malformedFramesOnAChannelDropItAndTheMemberStillPairs() {
        QFETCH(QByteArray, bytes);
        test::PeerRig rig;
        auto a = rig.start(QStringLiteral("Berg, Anna - 11"));
        QVERIFY(listening(*a));
        // A member's copy that speaks the protocol wrongly: it has the group key.
        const PeerKeys keys = PeerKeys::derive(rig.group, QStringLiteral("Brisola"));
        QSslSocket broken;
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setProtocol(QSsl::TlsV1_2);
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        QList<QSslCipher> psk;
        for (const QSslCipher& cipher : QSslConfiguration::supportedCiphers())
            if (cipher.name().contains(QLatin1String("PSK")))
                psk << cipher;
        config.setCiphers(psk);
        broken.setSslConfiguration(config);
        const QByteArray identity =
            pskIdentityOf(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
        connect(&broken, &QSslSocket::preSharedKeyAuthenticationRequired,
                [&](QSslPreSharedKeyAuthenticator* auth) {
                    auth->setIdentity(identity);
                    auth->setPreSharedKey(keys.channelKeyFor(identity));
                });
        broken.connectToHostEncrypted(QStringLiteral("127.0.0.1"), a->channelPort());
        QVERIFY(QTest::qWaitFor([&] { return broken.isEncrypted(); }, 5000));
        broken.write(bytes);
        QVERIFY(QTest::qWaitFor([&] { return broken.state() == QAbstractSocket::UnconnectedState; },
                                5000));
        QVERIFY(a->pairedManagers().isEmpty());
        auto b = rig.start(QStringLiteral("Cramer, Bert - 12"));
        QVERIFY(test::waitPaired({a.get(), b.get()}, 1));
    }

    void halfOpenFloodThenAColleaguePairs() {
        test::PeerRig rig;
        Pair members = pair(rig);
        LanTethering& acceptor = *members.acceptor;
        acceptor.autoConnect();
        QVERIFY(listening(acceptor));
        // Bound to the adapter's address only.
        QCOMPARE(acceptor.channelAddress(), QHostAddress(QHostAddress::LocalHost));
        // A scan from another address: plain connections that never start TLS, half of them
        // closed at once, the other half held.
        std::vector<std::unique_ptr<QTcpSocket>> flood;
        for (int i = 0; i < 1000; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->bind(Elsewhere);
            socket->connectToHost(QHostAddress::LocalHost, acceptor.channelPort());
            flood.push_back(std::move(socket));
        }
        QVERIFY(QTest::qWaitFor(
            [&] {
                return std::all_of(flood.begin(), flood.end(), [](const auto& s) {
                    return s->state() != QAbstractSocket::ConnectingState &&
                           s->state() != QAbstractSocket::HostLookupState;
                });
            },
            10000));
        for (size_t i = 0; i < flood.size(); i += 2)
            flood[i]->abort();
        members.connector->autoConnect();
        QVERIFY(test::waitPaired({members.acceptor.get(), members.connector.get()}, 1));
        // The held ones are dropped once their handshake time is over.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return std::all_of(flood.begin(), flood.end(), [](const auto& s) {
                    return s->state() == QAbstractSocket::UnconnectedState;
                });
            },
            5000));
    }

    void playedBackBeaconsDoNotDivertThePairing() {
        test::PeerRig rig;
        QProcess bert;
        bert.start(QStringLiteral(PEER_HELPER),
                   {QString::number(rig.port), rig.group, QStringLiteral("Brisola"),
                    QStringLiteral("Cramer, Bert - 12")});
        QVERIFY(bert.waitForReadyRead(5000));
        const QString bertId = QString::fromLatin1(bert.readLine()).trimmed();
        // Anna connects to Bert, so an address his beacons name is where she goes.
        std::unique_ptr<LanTethering> anna;
        do
            anna = rig.make(QStringLiteral("Berg, Anna - 11"));
        while (anna->identifier() > bertId);
        anna->autoConnect();
        QVERIFY(test::waitPaired({anna.get()}, 1));
        const quint16 bertPort = tcpPortOf(bert.processId());
        QVERIFY(bertPort != 0);

        // Somebody records the beacons on the LAN ...
        QUdpSocket recorder;
        QVERIFY(recorder.bind(QHostAddress::AnyIPv4, rig.port,
                              QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
        const QNetworkInterface lo = QNetworkInterface::interfaceFromName(QStringLiteral("lo"));
        QVERIFY(recorder.joinMulticastGroup(rig.network().multicastGroup, lo));
        QList<QByteArray> recorded;
        QTest::qWaitFor(
            [&] {
                while (recorder.hasPendingDatagrams()) {
                    QByteArray d(int(recorder.pendingDatagramSize()), Qt::Uninitialized);
                    recorder.readDatagram(d.data(), d.size());
                    recorded << d;
                }
                return false;
            },
            1500);
        QVERIFY(recorded.size() >= 4);
        // ... and plays them back from an address of his own, where he takes connections and
        // never answers.
        QTcpServer trap;
        QVERIFY(trap.listen(Elsewhere, bertPort));
        int trapped = 0;
        connect(&trap, &QTcpServer::newConnection, [&] {
            while (trap.nextPendingConnection())
                ++trapped;
        });
        QUdpSocket player;
        QVERIFY(player.bind(Elsewhere, 0));
        player.setMulticastInterface(lo);
        player.setSocketOption(QAbstractSocket::MulticastTtlOption, 0);
        QTimer replay;
        replay.setInterval(20);
        connect(&replay, &QTimer::timeout, [&] {
            for (const QByteArray& d : std::as_const(recorded))
                player.writeDatagram(d, rig.network().multicastGroup, rig.port);
        });
        replay.start();

        // Bert freezes, is dropped, and comes back while the recording plays.
        ::kill(pid_t(bert.processId()), SIGSTOP);
        QVERIFY(QTest::qWaitFor([&] { return anna->pairedManagers().isEmpty(); }, 5000));
        ::kill(pid_t(bert.processId()), SIGCONT);
        QVERIFY(test::waitPaired({anna.get()}, 1, 8000));
        QCOMPARE(anna->pairedManagers().first().identifier, bertId);
        QCOMPARE(trapped, 0);
        replay.stop();
        bert.kill();
        bert.waitForFinished(3000);
    }
};

QTEST_GUILESS_MAIN(TstHostilePeers)
#include "tst_hostilepeers.moc"

// Where an incoming call came from, by its topmost Via, and whether that is the registrar.
#include "telephony/sip/TrustedSipPeers.h"

#include <QTest>

using namespace qvn;

class TstTrustedSipPeers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sourceIsTheReceivedAddressOrTheSentByHost_data() {
        QTest::addColumn<QString>("via");
        QTest::addColumn<QString>("source");
        QTest::newRow("host and port") << "SIP/2.0/UDP 10.1.2.3:5070;branch=z9hG4bK1"
                                       << "10.1.2.3";
        QTest::newRow("received wins over a forged host")
            << "SIP/2.0/UDP 10.1.2.3:5070;rport=4000;branch=z9;received=192.0.2.9"
            << "192.0.2.9";
        QTest::newRow("spaces and case") << "sip / 2.0 / udp 10.1.2.3 ;Received = 192.0.2.9"
                                         << "192.0.2.9";
        QTest::newRow("IPv6") << "SIP/2.0/UDP [2001:db8::1]:5060;branch=z9"
                              << "2001:db8::1";
        QTest::newRow("first of two values") << "SIP/2.0/UDP 10.0.0.1, SIP/2.0/UDP 10.0.0.2"
                                             << "10.0.0.1";
        QTest::newRow("a name is no address") << "SIP/2.0/UDP pbx.example:5060"
                                              << "";
        QTest::newRow("no Via") << ""
                                << "";
        QTest::newRow("garbage") << "INVITE 10.1.2.3"
                                 << "";
    }
    void sourceIsTheReceivedAddressOrTheSentByHost() {
        QFETCH(QString, via);
        QFETCH(QString, source);
        const QHostAddress found = TrustedSipPeers::sourceOf(via);
        // A null address becomes an empty string, so the rows with an empty source mean that no
        // address was found.
        QCOMPARE(found.isNull() ? QString() : found.toString(), source);
    }

    void onlyTheServersHostsAreTrusted() {
        TrustedSipPeers peers;
        // A server may be given as host and port, as a SIP URI with brackets and parameters, or
        // empty; the empty entry must not make a Via without an address trusted.
        peers.trust({"10.1.2.3:5070", "sip:[2001:db8::1]:5060;transport=udp", ""});
        // The address alone decides: port 9999 is accepted although the server was given with
        // 5070.
        QVERIFY(peers.sentByTrusted("SIP/2.0/UDP 10.1.2.3:9999;branch=z9"));
        QVERIFY(peers.sentByTrusted("SIP/2.0/UDP [2001:db8::1];branch=z9"));
        QVERIFY(!peers.sentByTrusted("SIP/2.0/UDP 10.1.2.3:5070;received=10.1.2.4"));
        QVERIFY(!peers.sentByTrusted("SIP/2.0/UDP 10.1.2.4"));
        QVERIFY(!peers.sentByTrusted(""));
        // A new account trusts only its own servers.
        peers.trust({"10.9.9.9"});
        QVERIFY(!peers.sentByTrusted("SIP/2.0/UDP 10.1.2.3"));
    }

    // A name is looked up in the background: no call from it is taken before the answer.
    void aServerNameIsTrustedOnceLookedUp() {
        TrustedSipPeers peers;
        peers.trust({"localhost:5060"});
        const QString via = QStringLiteral("SIP/2.0/UDP 127.0.0.1:5060;branch=z9");
        // No events are processed between trust() and this check, while QTRY_VERIFY below keeps
        // processing them until the answer is in.
        QVERIFY(!peers.sentByTrusted(via));
        QTRY_VERIFY(peers.sentByTrusted(via));
    }
};

QTEST_GUILESS_MAIN(TstTrustedSipPeers)
#include "tst_trustedsippeers.moc"

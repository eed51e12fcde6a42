// The watch over a UDP socket that another part of the program owns: found by its port, its input
// reported, followed when replaced, and nothing else taken for it.
#include "telephony/sip/UdpPortWatch.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QUdpSocket>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace qvn;

namespace {

// A socket as a library would keep it: a plain descriptor bound on 127.0.0.1 to `wanted`, or to
// a free port; `port` stays 0 when binding failed.
struct ForeignUdpSocket {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    int port = 0;

    explicit ForeignUdpSocket(int wanted = 0) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(quint16(wanted));
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            port = udpPortOf(fd);
    }
    ~ForeignUdpSocket() { ::close(fd); }
};

void sendTo(int port) {
    QUdpSocket sender;
    sender.writeDatagram("INVITE", QHostAddress::LocalHost, quint16(port));
}

} // namespace

class TstUdpPortWatch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void inputIsReportedAndAReplacedSocketFollowed() {
        ForeignUdpSocket first;
        QVERIFY(first.port > 0);
        UdpPortWatch watch;
        QSignalSpy readable(&watch, &UdpPortWatch::readable);
        watch.follow(first.port);
        QVERIFY(watch.watching());
        sendTo(first.port);
        QVERIFY(readable.wait(5000));

        ForeignUdpSocket second;
        watch.follow(second.port);
        QVERIFY(watch.watching());
        readable.clear();
        sendTo(second.port);
        QVERIFY(readable.wait(5000));
        watch.stop();
        QVERIFY(!watch.watching());
    }

    void onlyAUdpSocketOnThePortIsTaken() {
        QTcpServer tcp;
        QVERIFY(tcp.listen(QHostAddress::LocalHost));
        UdpPortWatch watch;
        watch.follow(tcp.serverPort());
        QVERIFY(!watch.watching());
        watch.follow(0);
        QVERIFY(!watch.watching());
        QCOMPARE(udpPortOf(-1), 0);
    }

    // Looking through every descriptor on each poll would cost more than the poll itself.
    void aMissingSocketIsLookedForAgainOnlyAfterAPause() {
        const int port = ForeignUdpSocket().port; // free again once the probe is gone
        UdpPortWatch watch;
        watch.follow(port);
        QVERIFY(!watch.watching());
        ForeignUdpSocket late(port);
        QCOMPARE(late.port, port);
        watch.follow(port);
        QVERIFY(!watch.watching());
        QTRY_VERIFY_WITH_TIMEOUT((watch.follow(port), watch.watching()), 5000);
        watch.stop();
    }
};

QTEST_GUILESS_MAIN(TstUdpPortWatch)
#include "tst_udpportwatch.moc"

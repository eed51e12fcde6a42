// The hostile side of the harness, in a process of its own so that a frozen program cannot
// stop it: qvn_hostile_peers <beacon port>. Listens on loopback and prints "<name> <port>":
//   ldaps    accepts and never answers (a directory that is up but silent)
//   pg       the same for a PostgreSQL server
//   carddav  answers every request with a multistatus body of 50 MB
// then "ready". Commands on its input, each answered "done <command> <figure>":
//   flood <port> <count>  opens that many connections from 127.0.0.3 (a scanner on another
//                         host than the colleagues) that never start their TLS handshake
//   unflood               closes them; its figures: how many got connected, how many the program
//                         dropped at once (within a second), how many later, how many it still
//                         holds
//   replay on|off         resends every beacon heard on the group's port from 127.0.0.2; the
//                         figure: how many different beacons it has heard
//   sent                  the figure: bytes the CardDAV server has sent since the last "sent"
#include <QCoreApplication>
#include <QDateTime>
#include <QNetworkInterface>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr qint64 CardDavBodySize = 50LL * 1024 * 1024;
constexpr qint64 Chunk = 256 * 1024;
qint64 cardDavBytesSent = 0;
const QHostAddress BeaconGroup(QStringLiteral("239.255.43.21"));

void say(const QByteArray& line) {
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

// Takes every connection and keeps it open without a word.
QTcpServer* silentServer(QObject* parent) {
    auto* server = new QTcpServer(parent);
    server->setMaxPendingConnections(100000);
    QObject::connect(server, &QTcpServer::newConnection, server, [server] {
        while (QTcpSocket* s = server->nextPendingConnection())
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    });
    server->listen(QHostAddress::LocalHost, 0);
    return server;
}

// Answers each request, once its head has arrived, with one long display name.
void sendHugeBody(QTcpSocket* s) {
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<d:multistatus "
                            "xmlns:d=\"DAV:\"><d:response><d:href>/dav/</d:href><d:propstat>"
                            "<d:prop><d:displayname>";
    const QByteArray tail = "</d:displayname></d:prop><d:status>HTTP/1.1 200 OK</d:status>"
                            "</d:propstat></d:response></d:multistatus>\n";
    s->write("HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml; charset=utf-8\r\n"
             "Content-Length: " +
             QByteArray::number(CardDavBodySize) + "\r\n\r\n" + head);
    auto* left = new qint64(CardDavBodySize - head.size() - tail.size());
    const QByteArray filler(Chunk, 'A');
    auto more = [s, left, filler, tail] {
        if (*left < 0 || s->bytesToWrite() > 4 * Chunk)
            return;
        const qint64 n = std::min(*left, Chunk);
        s->write(filler.constData(), n);
        *left -= n;
        if (*left == 0) {
            s->write(tail);
            *left = -1;
        }
    };
    QObject::connect(s, &QTcpSocket::bytesWritten, s, [more](qint64 n) {
        cardDavBytesSent += n;
        more();
    });
    QObject::connect(s, &QObject::destroyed, [left] { delete left; });
    more();
}

QTcpServer* cardDavServer(QObject* parent) {
    auto* server = new QTcpServer(parent);
    QObject::connect(server, &QTcpServer::newConnection, server, [server] {
        while (QTcpSocket* s = server->nextPendingConnection()) {
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
                if (s->property("answered").toBool())
                    return s->readAll(), void();
                QByteArray seen = s->property("head").toByteArray() + s->readAll();
                s->setProperty("head", seen);
                if (!seen.contains("\r\n\r\n"))
                    return;
                s->setProperty("answered", true);
                sendHugeBody(s);
            });
        }
    });
    server->listen(QHostAddress::LocalHost, 0);
    return server;
}

QNetworkInterface loopback() {
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces())
        if (i.flags() & QNetworkInterface::IsLoopBack)
            return i;
    return {};
}

// Hears the group's beacons and sends each again from another address of the host.
class BeaconReplay : public QObject {
public:
    BeaconReplay(quint16 port, QObject* parent)
        : QObject(parent)
        , m_port(port) {
        m_listen.bind(QHostAddress::AnyIPv4, port,
                      QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
        m_listen.joinMulticastGroup(BeaconGroup, loopback());
        m_send.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0);
        m_send.setMulticastInterface(loopback());
        m_send.setSocketOption(QAbstractSocket::MulticastTtlOption, 0);
        m_send.setSocketOption(QAbstractSocket::MulticastLoopbackOption, 1);
        connect(&m_listen, &QUdpSocket::readyRead, this, [this] { hear(); });
        connect(&m_timer, &QTimer::timeout, this, [this] { resend(); });
        m_timer.setInterval(50);
    }
    void setOn(bool on) { on ? m_timer.start() : m_timer.stop(); }
    qsizetype heard() const { return m_heard.size(); }

private:
    void hear() {
        while (m_listen.hasPendingDatagrams()) {
            QHostAddress from;
            QByteArray d(int(m_listen.pendingDatagramSize()), Qt::Uninitialized);
            const qint64 n = m_listen.readDatagram(d.data(), d.size(), &from);
            if (n > 0 && from != QHostAddress(QStringLiteral("127.0.0.2")))
                m_heard.insert(d.left(n));
        }
    }
    void resend() {
        for (const QByteArray& d : std::as_const(m_heard))
            m_send.writeDatagram(d, BeaconGroup, m_port);
    }

    quint16 m_port;
    QUdpSocket m_listen;
    QUdpSocket m_send;
    QTimer m_timer;
    QSet<QByteArray> m_heard;
};

// One connection of the port scan: it never starts a handshake and notes how the program
// treats it.
class ScanConnection : public QTcpSocket {
public:
    enum class Fate { NeverConnected, DroppedAtOnce, DroppedLater, Held };

    ScanConnection(quint16 port, QObject* parent)
        : QTcpSocket(parent) {
        bind(QHostAddress(QStringLiteral("127.0.0.3")));
        connect(this, &QTcpSocket::connected, this, [this] { m_connected = nowMs(); });
        connect(this, &QTcpSocket::disconnected, this, [this] { m_dropped = nowMs(); });
        connect(this, &QTcpSocket::errorOccurred, this, [this] {
            if (m_connected >= 0 && m_dropped < 0)
                m_dropped = nowMs();
        });
        connectToHost(QHostAddress::LocalHost, port);
    }
    // The kernel completes the TCP handshake for the listening socket, so "accepted" is the
    // program's own decision: a connection it drops within a second it refused.
    Fate fate() const {
        if (m_connected < 0)
            return Fate::NeverConnected;
        if (m_dropped < 0)
            return Fate::Held;
        return m_dropped - m_connected < 1000 ? Fate::DroppedAtOnce : Fate::DroppedLater;
    }

private:
    static qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }
    qint64 m_connected = -1;
    qint64 m_dropped = -1;
};

void raiseFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2)
        return 2;
    raiseFileLimit();
    QTcpServer* ldaps = silentServer(&app);
    QTcpServer* pg = silentServer(&app);
    QTcpServer* carddav = cardDavServer(&app);
    BeaconReplay replay(quint16(app.arguments().at(1).toUInt()), &app);
    QList<ScanConnection*> flood;
    say("ldaps " + QByteArray::number(ldaps->serverPort()));
    say("pg " + QByteArray::number(pg->serverPort()));
    say("carddav " + QByteArray::number(carddav->serverPort()));
    say("ready");

    QByteArray pending;
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, [&] {
        char chunk[1024];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0)
            return QCoreApplication::quit();
        pending.append(chunk, got);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
            const QByteArray line = pending.left(end);
            const QList<QByteArray> words = line.split(' ');
            qint64 figure = 0;
            if (words.value(0) == "flood" && words.size() == 3) {
                for (int i = 0; i < words[2].toInt(); ++i)
                    flood << new ScanConnection(quint16(words[1].toUInt()), &app);
            } else if (words.value(0) == "unflood") {
                const auto count = [&](ScanConnection::Fate fate) {
                    return QByteArray::number(
                        std::count_if(flood.cbegin(), flood.cend(),
                                      [fate](ScanConnection* c) { return c->fate() == fate; }));
                };
                const QByteArray connected = QByteArray::number(
                    flood.size() - count(ScanConnection::Fate::NeverConnected).toLongLong());
                say("done " + line + ' ' + connected + ' ' +
                    count(ScanConnection::Fate::DroppedAtOnce) + ' ' +
                    count(ScanConnection::Fate::DroppedLater) + ' ' +
                    count(ScanConnection::Fate::Held));
                qDeleteAll(flood);
                flood.clear();
                continue;
            } else if (words.value(0) == "replay") {
                replay.setOn(words.value(1) == "on");
                figure = replay.heard();
            } else if (words.value(0) == "sent") {
                figure = std::exchange(cardDavBytesSent, 0);
            }
            say("done " + line + ' ' + QByteArray::number(figure));
        }
    });
    return app.exec();
}

/*
 * Runs one TLS channel between two managers as a small state machine on the thread given to
 * openIn(). Once the socket is encrypted, start() sends our hello; incoming bytes go through
 * readFrames() into the frame buffer and on to handle(), which pairs, delivers strings or ends the
 * channel. m_paired opens the way for strings, and m_finished makes the end happen once, whichever
 * of timer, socket, peer or owner brings it about. Public calls post their work to the channel's
 * thread, so the flags need no lock.
 */
#include "colleagues/peer/PeerChannel.h"

#include "base/Error.h"

#include <QSslSocket>
#include <QTimer>
#include <QUuid>

namespace qvn {

namespace {
const QString Kind = QStringLiteral("k");
const QByteArray PskPrefix = "QVN2 ";
// An identity text or host name longer than this is no colleague's.
constexpr qsizetype MaxNameSize = 256;
// What a paired colleague that stopped reading may leave unsent before its channel is dropped.
constexpr qint64 MaxUnsentBytes = 8 * PeerFrames::MaxFrameSize;

QString endWord(PeerChannel::End reason) {
    return reason == PeerChannel::End::Unpaired ? QStringLiteral("unpair")
                                                : QStringLiteral("shutdown");
}
} // namespace

QByteArray pskIdentityOf(const QString& identifier) {
    return PskPrefix + identifier.toLatin1();
}

QString identifierOfPsk(const QByteArray& pskIdentity) {
    if (!pskIdentity.startsWith(PskPrefix))
        return {};
    const QString identifier = QString::fromLatin1(pskIdentity.mid(PskPrefix.size()));
    return isPeerIdentifier(identifier) ? identifier : QString();
}

// The round trip accepts a single spelling, upper case without braces. QUuid also parses lower
// case or braces, but such a text differs from its rebuilt form and is refused, so identifiers can
// be compared as plain strings.
bool isPeerIdentifier(const QString& text) {
    const QUuid uuid = QUuid::fromString(text);
    return !uuid.isNull() && uuid.toString(QUuid::WithoutBraces).toUpper() == text;
}

PeerChannel::PeerChannel(QSslSocket* socket, bool connector, const QString& expected,
                         const ManagerInfo& own, const QString& ownProfile,
                         const PeerTiming& timing)
    : m_socket(socket)
    , m_connector(connector)
    , m_expected(expected)
    , m_own(own)
    , m_ownProfile(ownProfile)
    , m_timing(timing)
    , m_keepAlive(new QTimer(this))
    , m_silence(new QTimer(this)) {
    // As a child the socket moves along in moveToThread(), like the two timers; left behind, it
    // would be used from the wrong thread.
    m_socket->setParent(this);
    m_keepAlive->setInterval(m_timing.keepAliveMs);
    m_silence->setInterval(m_timing.silenceMs);
    m_silence->setSingleShot(true);
    connect(m_keepAlive, &QTimer::timeout, this, [this] {
        QCborMap ping;
        ping.insert(Kind, QStringLiteral("ping"));
        send(ping);
    });
    connect(m_silence, &QTimer::timeout, this, [this] { finish(End::Lost); });
    connect(m_socket, &QSslSocket::encrypted, this, &PeerChannel::start);
    connect(m_socket, &QSslSocket::readyRead, this, &PeerChannel::readFrames);
    connect(m_socket, &QAbstractSocket::disconnected, this, [this] { finish(End::Lost); });
    connect(m_socket, &QAbstractSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError error) {
                if (error == QAbstractSocket::SslHandshakeFailedError && !m_paired && !m_finished) {
                    // Set before abort(), which can emit disconnected at once: that would
                    // otherwise reach finish() and report Lost besides handshakeFailed().
                    m_finished = true;
                    m_keepAlive->stop();
                    m_silence->stop();
                    m_socket->abort();
                    Q_EMIT handshakeFailed();
                    return;
                }
                finish(End::Lost);
            });
}

PeerChannel::~PeerChannel() = default;

void PeerChannel::openIn(QThread* thread, const QString& host, quint16 port) {
    moveToThread(thread);
    // Queued after the move, so the lambda runs on the new thread, where the timers and the socket
    // must be started.
    QMetaObject::invokeMethod(
        this,
        [this, host, port] {
            // Connecting and the handshake get the same bound as a silent peer.
            m_silence->start();
            if (m_connector)
                m_socket->connectToHostEncrypted(host, port);
            else
                m_socket->startServerEncryption();
        },
        Qt::QueuedConnection);
}

void PeerChannel::start() {
    QCborMap hello;
    hello.insert(Kind, QStringLiteral("hello"));
    hello.insert(QStringLiteral("id"), m_own.identifier);
    hello.insert(QStringLiteral("name"), m_own.name);
    hello.insert(QStringLiteral("text"), m_own.text);
    hello.insert(QStringLiteral("profile"), m_ownProfile);
    send(hello);
    m_keepAlive->start();
    m_silence->start();
    // readFrames() turns back while the socket is not encrypted, so look once for frames that came
    // in with the handshake; an empty read does no harm.
    readFrames();
}

void PeerChannel::sendString(const QString& description, const QString& value) {
    QCborMap frame;
    frame.insert(Kind, QStringLiteral("str"));
    frame.insert(QStringLiteral("d"), description);
    frame.insert(QStringLiteral("v"), value);
    const QByteArray bytes = PeerFrames::encode(frame);
    // Checked on the caller's thread, where the exception can still reach the caller. The size
    // includes the 4-byte header, so the CBOR body may take up to 1048572 bytes.
    if (bytes.size() > PeerFrames::MaxFrameSize)
        throw Error(QStringLiteral("Die Nachricht ist zu groß."));
    QMetaObject::invokeMethod(
        this,
        [this, bytes] {
            if (m_paired && !m_finished)
                sendEncoded(bytes);
        },
        Qt::QueuedConnection);
}

void PeerChannel::close(End reason) {
    QMetaObject::invokeMethod(
        this, [this, reason] { closeNow(reason); }, Qt::QueuedConnection);
}

void PeerChannel::closeNow(End reason) {
    // Comes first so that a channel that has already ended is deleted too; the deletion waits for
    // the event loop, so the rest still runs.
    deleteLater();
    if (m_finished)
        return;
    // From here finish() does nothing, so no ended() follows an owner's close. send() does not
    // look at this flag, so the bye still goes out.
    m_finished = true;
    if (m_socket->isEncrypted()) {
        QCborMap bye;
        bye.insert(Kind, QStringLiteral("bye"));
        bye.insert(QStringLiteral("why"), endWord(reason));
        send(bye);
        m_socket->flush();
        m_socket->disconnectFromHost();
    } else {
        m_socket->abort();
    }
}

void PeerChannel::send(const QCborMap& frame) {
    sendEncoded(PeerFrames::encode(frame));
}

void PeerChannel::sendEncoded(const QByteArray& bytes) {
    if (!m_socket->isEncrypted())
        return;
    // Tested before writing, so with exactly 8388608 bytes waiting one more frame is still taken.
    if (m_socket->bytesToWrite() > MaxUnsentBytes) {
        finish(End::Lost);
        return;
    }
    m_socket->write(bytes);
}

void PeerChannel::readFrames() {
    if (m_finished || !m_socket->isEncrypted())
        return;
    if (!m_frames.append(m_socket->readAll())) {
        finish(End::ProtocolError);
        return;
    }
    // Any bytes count as a sign of life, even part of a frame, so a large string arriving slowly
    // does not end the channel.
    m_silence->start();
    // handle() may end the channel; frames behind a bye are then left unread.
    while (!m_finished) {
        const std::optional<QCborMap> frame = m_frames.next();
        if (!frame)
            break;
        handle(*frame);
    }
    // next() returns nothing both for an incomplete frame and for a bad one; failed() tells them
    // apart.
    if (m_frames.failed())
        finish(End::ProtocolError);
}

void PeerChannel::handle(const QCborMap& frame) {
    const QString kind = frame.value(Kind).toString();
    if (kind == QLatin1String("hello") && !m_paired) {
        const ManagerInfo remote{frame.value(QStringLiteral("id")).toString(),
                                 frame.value(QStringLiteral("name")).toString(),
                                 frame.value(QStringLiteral("text")).toString()};
        const QString remoteProfile = frame.value(QStringLiteral("profile")).toString();
        // A missing field reads as an empty string, which isPeerIdentifier() refuses, even if
        // m_expected were still empty. Our own identifier is refused as well, so a manager cannot
        // pair with itself.
        if (remote.identifier != m_expected || remote.identifier == m_own.identifier ||
            !isPeerIdentifier(remote.identifier) || !isPeerIdentifier(remoteProfile) ||
            remote.name.size() > MaxNameSize || remote.text.size() > MaxNameSize) {
            finish(End::ProtocolError);
            return;
        }
        m_paired = true;
        Q_EMIT paired(remote, remoteProfile);
    } else if (kind == QLatin1String("str") && m_paired) {
        Q_EMIT received(frame.value(QStringLiteral("d")).toString(),
                        frame.value(QStringLiteral("v")).toString());
    } else if (kind == QLatin1String("bye")) {
        finish(frame.value(QStringLiteral("why")).toString() == QLatin1String("unpair")
                   ? End::Unpaired
                   : End::Shutdown);
    } else if (kind != QLatin1String("ping")) {
        // Unknown kinds end here, and so do a second hello and a string before the hello, since
        // their branches above test m_paired. A ping needs no action: readFrames() has already
        // restarted the silence timer.
        finish(End::ProtocolError);
    }
}

void PeerChannel::finish(End reason) {
    if (m_finished)
        return;
    // Set before abort(), whose disconnected signal can lead straight back here. The object itself
    // stays until the owner calls close().
    m_finished = true;
    m_keepAlive->stop();
    m_silence->stop();
    m_socket->abort();
    Q_EMIT ended(reason);
}

} // namespace qvn

#pragma once

#include "colleagues/peer/PeerFrames.h"
#include "colleagues/peer/TetheringService.h"

#include <QObject>

class QSslSocket;
class QThread;
class QTimer;

namespace qvn {

// How often a channel proves it is alive and how long it may stay silent.
struct PeerTiming {
    int beaconMs = 2000;
    int keepAliveMs = 1000;
    int silenceMs = 5000;
};

// The TLS-PSK identity a connector names itself by, and the identifier it names (empty when it
// is no identity of ours).
QByteArray pskIdentityOf(const QString& identifier);
QString identifierOfPsk(const QByteArray& pskIdentity);
// A manager or profile identifier: a UUID, spelled as LanTethering makes them.
bool isPeerIdentifier(const QString& text);

// One encrypted channel to a paired manager. Both ends first send a hello with their manager
// and profile; after that, strings and keep-alives. The hello must name the manager the channel
// was opened for (the connector: the beacon's; the acceptor: the PSK identity's), so nobody
// diverts a pairing. The channel drops itself on a malformed frame and when the other end stays
// silent longer than the timing allows (the handshake included), so a vanished or hostile peer
// is gone in bounded time.
//
// The owner builds the channel on its thread and opens it on the I/O thread (openIn()); from
// then on the socket, the TLS work and the timers live there, and the channel's signals reach the
// owner queued. The owner alone ends its life: by close(), also after ended() or
// handshakeFailed(), and never touches it afterwards.
class PeerChannel : public QObject {
    Q_OBJECT
public:
    enum class End { Shutdown, Unpaired, Lost, ProtocolError };
    Q_ENUM(End)

    // Takes the socket (no parent, not yet connecting or handshaking). `expected`: the manager
    // the hello must come from (the acceptor learns it during the handshake, see expect()).
    PeerChannel(QSslSocket* socket, bool connector, const QString& expected, const ManagerInfo& own,
                const QString& ownProfile, const PeerTiming& timing);
    ~PeerChannel() override;

    // Moves the channel to `thread` and starts there: the connector connects to `host`, the
    // acceptor starts the server side of the handshake.
    void openIn(QThread* thread, const QString& host = {}, quint16 port = 0);
    // On the I/O thread, while the handshake runs (the acceptor's PSK request).
    void expect(const QString& identifier) { m_expected = identifier; }

    // Queues a string for the paired channel (dropped when the channel ended meanwhile: its
    // owner then hears ended()); throws on a string too big for a frame.
    void sendString(const QString& description, const QString& value);
    // Tells the other end why the channel ends (while it still can), closes it and deletes the
    // channel; emits nothing.
    void close(End reason);

Q_SIGNALS:
    void paired(const qvn::ManagerInfo& remote, const QString& remoteProfile);
    void received(const QString& description, const QString& value);
    // The channel ended from the other side or by silence.
    void ended(qvn::PeerChannel::End reason);
    void handshakeFailed();

private:
    void start();
    void closeNow(End reason);
    void send(const QCborMap& frame);
    void sendEncoded(const QByteArray& bytes);
    void readFrames();
    void handle(const QCborMap& frame);
    void finish(End reason);

    QSslSocket* m_socket;
    bool m_connector;
    QString m_expected;
    ManagerInfo m_own;
    QString m_ownProfile;
    PeerTiming m_timing;
    PeerFrames m_frames;
    QTimer* m_keepAlive;
    QTimer* m_silence;
    bool m_paired = false;
    bool m_finished = false;
};

} // namespace qvn

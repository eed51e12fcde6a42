#pragma once

#include "colleagues/peer/PeerFrames.h"
#include "colleagues/peer/TetheringService.h"

#include <QObject>
#include <QPointer>

class QSslSocket;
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
class PeerChannel : public QObject {
    Q_OBJECT
public:
    enum class End { Shutdown, Unpaired, Lost, ProtocolError };

    // Takes the socket; it may still be connecting or handshaking. `expected`: the manager the
    // hello must come from (the acceptor learns it during the handshake, see expect()).
    PeerChannel(QSslSocket* socket, bool connector, const QString& expected, const ManagerInfo& own,
                const QString& ownProfile, const PeerTiming& timing, QObject* parent);
    ~PeerChannel() override;

    bool connector() const { return m_connector; }
    void expect(const QString& identifier) { m_expected = identifier; }
    bool isPaired() const { return m_paired; }
    const ManagerInfo& remote() const { return m_remote; }
    ProfileInfo remoteProfile() const { return {m_remote.identifier, m_remoteProfile}; }

    void sendString(const QString& description, const QString& value);
    // Tells the other end why the channel ends, then closes it; emits nothing.
    void close(End reason);
    // Starts once the TLS handshake is done (acceptor: at once).
    void start();

Q_SIGNALS:
    void paired();
    void received(const QString& description, const QString& value);
    // The channel ended from the other side or by silence; it deletes itself later.
    void ended(qvn::PeerChannel::End reason);
    void handshakeFailed();

private:
    void send(const QCborMap& frame);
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
    ManagerInfo m_remote;
    QString m_remoteProfile;
    bool m_paired = false;
    bool m_finished = false;
};

} // namespace qvn

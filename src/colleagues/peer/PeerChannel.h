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

// One encrypted channel to a paired manager. Both ends first send a hello with their manager
// and profile; after that, strings and keep-alives. The channel drops itself when the other end
// stays silent longer than the timing allows, so a vanished peer is unpaired in bounded time.
class PeerChannel : public QObject {
    Q_OBJECT
public:
    enum class End { Shutdown, Unpaired, Lost, ProtocolError };

    // Takes the socket; it may still be connecting or handshaking.
    PeerChannel(QSslSocket* socket, bool connector, const ManagerInfo& own,
                const QString& ownProfile, const PeerTiming& timing, QObject* parent);
    ~PeerChannel() override;

    bool connector() const { return m_connector; }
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

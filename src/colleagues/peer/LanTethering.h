#pragma once

#include "colleagues/peer/PeerChannel.h"
#include "colleagues/peer/PeerIoThread.h"
#include "colleagues/peer/PeerKeys.h"
#include "colleagues/peer/PeerReplayGuard.h"
#include "colleagues/peer/TetheringService.h"

#include <QHash>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QSet>
#include <QStringList>

class QSslSocket;
class QTimer;
class QUdpSocket;

namespace qvn {

class PeerServer;

// Where the peer service looks for its group.
struct PeerNetwork {
    QHostAddress multicastGroup{QStringLiteral("239.255.43.21")};
    quint16 port = 45454;
    // The one adapter to use by name ("lo" in tests); empty: every IPv4 adapter that is up and
    // can multicast, loopback excluded.
    QString adapter;
    // Addresses beyond the multicast range (routed networks) that get our beacon directly.
    QStringList staticPeers;
    PeerTiming timing;
};

// The program's own tethering service: UDP multicast beacons (plus unicast beacons to the
// static peers) find the managers of the group; the manager with the smaller identifier opens
// a TLS 1.2 channel with the group's pre-shared key to the address its beacon names, so two
// managers never keep two channels. A wrong password fails the beacon check or the handshake
// and never pairs; a beacon played back is ignored, and one that names somebody else's address
// fails the hello. Without a password nothing starts: everybody could derive the key of "".
// The group keys are derived on a worker thread; until they are there, nothing is sent. The
// channels' sockets and handshakes run on an I/O thread of their own; discovery, the channel
// server's accepting and every signal stay on the GUI thread.
class LanTethering : public TetheringService {
    Q_OBJECT
public:
    explicit LanTethering(const PeerNetwork& network, QObject* parent = nullptr);
    ~LanTethering() override;

    QString identifier() const override { return m_own.identifier; }
    void setText(const QString& text) override { m_own.text = text; }
    QString text() const override { return m_own.text; }
    void setPassword(const QString& password) override;
    void setGroup(const QString& group) override;

    void autoConnect() override;
    void unpairManager(const QString& managerIdentifier) override;
    QList<ManagerInfo> pairedManagers() const override;
    QList<ProfileInfo> remoteProfiles() const override;
    void removeRemoteProfile(const QString& profileIdentifier) override;
    void sendString(const ProfileInfo& profile, const QString& description,
                    const QString& value) override;

    // The channel server's port (0 before autoConnect()).
    quint16 channelPort() const;
    // The address the channel server listens on (null before it listens).
    QHostAddress channelAddress() const;
    // Says goodbye to every paired manager and stops discovery.
    void shutdown();

    // Handshakes of ours at a time: a burst of beacons never opens fifty connections at once.
    static constexpr int MaxConnecting = 4;
    static inline const QString NoPasswordText =
        QStringLiteral("Das Tethering startet nicht: Es ist kein Gruppen-Passwort eingetragen.");

private:
    void deriveKeys();
    void beginAutoConnect();
    void startNetwork();
    QList<QNetworkInterface> adapters() const;
    void sendBeacon();
    void readBeacons();
    void beaconFrom(const QByteArray& datagram, const QHostAddress& sender);
    void connectTo(const QString& identifier, const QHostAddress& address, quint16 port);
    void connectWaiting();
    void accept(QSslSocket* socket);
    // Every channel is known by a serial of its own: its queued signals may still come after it
    // was closed, and its address may by then belong to a new channel.
    quint64 adopt(PeerChannel* channel, bool connector, const QString& manager);
    void channelPaired(quint64 serial, const ManagerInfo& remote, const QString& remoteProfile);
    void channelEnded(quint64 serial, PeerChannel::End reason);
    // Closes and forgets a channel: the GUI thread's only way to end one.
    void release(quint64 serial, PeerChannel::End reason);
    void reportDiscovery();

    PeerNetwork m_network;
    ManagerInfo m_own;
    QString m_ownProfile;
    QString m_group;
    QString m_password;
    std::optional<PeerKeys> m_keys;
    bool m_autoConnectWanted = false;
    PeerReplayGuard m_replays;
    QUdpSocket* m_discovery = nullptr;
    PeerServer* m_server = nullptr;
    QTimer* m_beaconTimer;
    QTimer* m_discoveryEnd;
    // What the GUI thread knows of a channel that is not yet released.
    struct Link {
        PeerChannel* channel = nullptr;
        bool connector = false;
        QString manager; // the connector's: whom it connects to
        bool paired = false;
        ManagerInfo remote;
        ProfileInfo profile;
    };
    QHash<quint64, Link> m_links;
    quint64 m_lastSerial = 0;
    // Serials of the paired channels by manager identifier, in pairing order.
    QHash<QString, quint64> m_channels;
    QStringList m_pairingOrder;
    QSet<QString> m_connecting;
    // Managers whose beacon came while MaxConnecting handshakes of ours were running.
    struct Waiting {
        QHostAddress address;
        quint16 port;
    };
    QHash<QString, Waiting> m_waiting;
    QSet<QString> m_unpairedByUser;
    QSet<QString> m_removedProfiles;
    QHash<QString, ManagerInfo> m_seen;
    QSet<QString> m_authFailures;
    bool m_running = false;
    // Last, so it ends first: it still runs the last frames and deletions posted to it.
    PeerIoThread m_io;
};

} // namespace qvn

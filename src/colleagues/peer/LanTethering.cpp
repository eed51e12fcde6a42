/*
 * Finds other managers on the local network through multicast beacons and keeps one TLS channel to
 * each paired one. autoConnect() starts the server, the discovery socket and the beacon timer. A
 * valid beacon makes the end with the smaller identifier dial in connectTo(), while the other end
 * takes the connection in acceptPending(). Both hand the channel to adopt(), whose signals lead to
 * channelPaired() and channelEnded(). m_channels and m_pairingOrder must hold the same
 * identifiers, since the lists of managers and profiles look up channels without a null check.
 */
#include "colleagues/peer/LanTethering.h"

#include "base/Error.h"
#include "colleagues/peer/PeerBeacon.h"

#include <QHostInfo>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QSslPreSharedKeyAuthenticator>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>
#include <QUdpSocket>
#include <QUuid>

namespace qvn {

namespace {
const QByteArray PskIdentity = "quorvin";
// Discovery is reported after this many beacon intervals; an interval of 1000 ms would give a
// window of 3000 ms.
constexpr int DiscoveryRounds = 3;

// Used by the server and by dialling sockets, so both ends offer the same protocol and ciphers.
// The list is cut down to pre-shared-key suites because neither end sets a certificate.
QSslConfiguration pskConfiguration() {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setProtocol(QSsl::TlsV1_2);
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    // The key authenticates both ends; no certificate authority is ever consulted.
    config.setCaCertificates({});
    QList<QSslCipher> psk;
    for (const QSslCipher& cipher : QSslConfiguration::supportedCiphers()) {
        const QString name = cipher.name();
        if (name.startsWith(QLatin1String("ECDHE-PSK-")) || name.startsWith(QLatin1String("PSK-")))
            psk << cipher;
    }
    config.setCiphers(psk);
    return config;
}

// The fixed upper case matters because beaconFrom() compares identifiers as strings and both ends
// must reach the same order: one starting with "3F" sorts before one starting with "A0".
QString newIdentifier() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}
} // namespace

// The identifiers are created anew with each object, so a restarted program appears to its peers
// as a different manager. The timers are only set up here; autoConnect() starts them.
LanTethering::LanTethering(const PeerNetwork& network, QObject* parent)
    : TetheringService(parent)
    , m_network(network)
    , m_own{newIdentifier(), QHostInfo::localHostName(), {}}
    , m_ownProfile(newIdentifier())
    , m_beaconTimer(new QTimer(this))
    , m_discoveryEnd(new QTimer(this)) {
    // The types are registered so that signals carrying them can also be delivered through queued
    // connections.
    qRegisterMetaType<ManagerInfo>();
    qRegisterMetaType<ProfileInfo>();
    m_beaconTimer->setInterval(m_network.timing.beaconMs);
    connect(m_beaconTimer, &QTimer::timeout, this, &LanTethering::sendBeacon);
    m_discoveryEnd->setSingleShot(true);
    m_discoveryEnd->setInterval(m_network.timing.beaconMs * DiscoveryRounds);
    connect(m_discoveryEnd, &QTimer::timeout, this, &LanTethering::reportDiscovery);
}

LanTethering::~LanTethering() {
    shutdown();
}

// Drops the derived keys, as setGroup() does, so the next use derives them from the new values.
// Channels that are already open are not closed.
void LanTethering::setPassword(const QString& password) {
    m_password = password;
    m_keys.reset();
}

void LanTethering::setGroup(const QString& group) {
    m_group = group;
    m_keys.reset();
}

// Derives on first use and caches the result. The returned reference is valid until the password
// or group changes.
const PeerKeys& LanTethering::keys() {
    if (!m_keys)
        m_keys = PeerKeys::derive(m_group, m_password);
    return *m_keys;
}

// Can be called again while running: the sockets are kept, a beacon goes out at once and the
// discovery window starts over. Clearing m_unpairedByUser allows managers that were unpaired to
// connect again.
void LanTethering::autoConnect() {
    m_unpairedByUser.clear();
    if (!m_running)
        startNetwork();
    sendBeacon();
    m_discoveryEnd->start();
}

void LanTethering::startNetwork() {
    keys();
    m_server = new QSslServer(this);
    m_server->setSslConfiguration(pskConfiguration());
    m_server->setHandshakeTimeout(m_network.timing.silenceMs);
    connect(m_server, &QSslServer::preSharedKeyAuthenticationRequired, this,
            [this](QSslSocket*, QSslPreSharedKeyAuthenticator* auth) {
                // The key is fetched at each handshake, so a changed password applies from the
                // next connection on.
                auth->setPreSharedKey(keys().channelKey);
            });
    connect(m_server, &QSslServer::pendingConnectionAvailable, this, &LanTethering::acceptPending);
    connect(m_server, &QSslServer::errorOccurred, this,
            [this](QSslSocket* socket, QAbstractSocket::SocketError socketError) {
                // The identifier of the other end is not known before pairing, so its address is
                // reported instead.
                if (socketError == QAbstractSocket::SslHandshakeFailedError)
                    Q_EMIT authErrorFromRemote(socket->peerAddress().toString());
            });
    const QList<QNetworkInterface> chosen = adapters();
    // adapters() returns the loopback device only if it was configured by name; in that case the
    // server is not reachable from other hosts.
    const bool loopbackOnly =
        chosen.size() == 1 && (chosen.first().flags() & QNetworkInterface::IsLoopBack);
    const QHostAddress listenOn =
        loopbackOnly ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(QHostAddress::AnyIPv4);
    // Port 0 lets the system choose a free port, which the beacons then announce. If listening
    // fails, sendBeacon() stays silent, but received beacons can still lead to outgoing
    // connections.
    if (!m_server->listen(listenOn, 0))
        Q_EMIT error(m_server->errorString());

    m_discovery = new QUdpSocket(this);
    if (!m_discovery->bind(QHostAddress::AnyIPv4, m_network.port,
                           QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        Q_EMIT error(m_discovery->errorString());
    }
    // Loopback multicast stays on this host; on a LAN it crosses no router.
    m_discovery->setSocketOption(QAbstractSocket::MulticastTtlOption, loopbackOnly ? 0 : 1);
    // Lets other instances on this host hear the beacons. Our own come back as well and are
    // dropped in beaconFrom().
    m_discovery->setSocketOption(QAbstractSocket::MulticastLoopbackOption, 1);
    for (const QNetworkInterface& adapter : chosen)
        m_discovery->joinMulticastGroup(m_network.multicastGroup, adapter);
    connect(m_discovery, &QUdpSocket::readyRead, this, &LanTethering::readBeacons);
    m_beaconTimer->start();
    m_running = true;
}

QList<QNetworkInterface> LanTethering::adapters() const {
    QList<QNetworkInterface> result;
    for (const QNetworkInterface& adapter : QNetworkInterface::allInterfaces()) {
        const auto flags = adapter.flags();
        // A configured name is the sole criterion, so such an adapter is taken whatever its state.
        if (!m_network.adapter.isEmpty()) {
            if (adapter.name() == m_network.adapter)
                result << adapter;
            continue;
        }
        const bool hasIPv4 =
            std::any_of(adapter.addressEntries().cbegin(), adapter.addressEntries().cend(),
                        [](const QNetworkAddressEntry& entry) {
                            return entry.ip().protocol() == QAbstractSocket::IPv4Protocol;
                        });
        // Without a configured name an adapter needs an IPv4 address, as both sockets are bound to
        // IPv4, and must be able to carry multicast right now.
        if (hasIPv4 && (flags & QNetworkInterface::IsUp) &&
            (flags & QNetworkInterface::IsRunning) && (flags & QNetworkInterface::CanMulticast) &&
            !(flags & QNetworkInterface::IsLoopBack))
            result << adapter;
    }
    return result;
}

quint16 LanTethering::channelPort() const {
    return m_server ? m_server->serverPort() : 0;
}

void LanTethering::sendBeacon() {
    // m_running is tested first because the server does not exist before the first start.
    if (!m_running || !m_server->isListening())
        return;
    const QByteArray datagram = PeerBeacon{m_own.identifier, channelPort()}.encode(keys());
    for (const QNetworkInterface& adapter : adapters()) {
        // A multicast datagram leaves through the interface set on the socket, so it is set again
        // before each send.
        m_discovery->setMulticastInterface(adapter);
        m_discovery->writeDatagram(datagram, m_network.multicastGroup, m_network.port);
    }
    // Static peers get the same datagram directly, which also reaches hosts outside the multicast
    // range. Entries must be numeric addresses, as QHostAddress does not resolve names.
    for (const QString& peer : std::as_const(m_network.staticPeers))
        m_discovery->writeDatagram(datagram, QHostAddress(peer), m_network.port);
}

void LanTethering::readBeacons() {
    // Empties the queue, because readyRead is not emitted again while datagrams are left unread.
    while (m_discovery->hasPendingDatagrams()) {
        QHostAddress sender;
        QByteArray datagram(int(m_discovery->pendingDatagramSize()), Qt::Uninitialized);
        const qint64 size = m_discovery->readDatagram(datagram.data(), datagram.size(), &sender);
        if (size > 0)
            beaconFrom(datagram.left(size), sender);
    }
}

void LanTethering::beaconFrom(const QByteArray& datagram, const QHostAddress& sender) {
    PeerBeacon beacon;
    switch (PeerBeacon::decode(datagram, keys(), beacon)) {
    case PeerBeacon::Check::OtherGroup:
    case PeerBeacon::Check::Malformed:
        return;
    case PeerBeacon::Check::WrongKey:
        // A member of our group with another password: reported once, never paired.
        if (!m_authFailures.contains(sender.toString())) {
            m_authFailures.insert(sender.toString());
            Q_EMIT authErrorFromRemote(sender.toString());
        }
        return;
    case PeerBeacon::Check::Valid:
        break;
    }
    // Multicast loopback returns our own beacon.
    if (beacon.identifier == m_own.identifier)
        return;
    // Beacons repeat with each interval, but newManager is emitted once, until channelEnded()
    // forgets the identifier.
    if (!m_seen.contains(beacon.identifier)) {
        const ManagerInfo found{beacon.identifier, sender.toString(), {}};
        m_seen.insert(beacon.identifier, found);
        Q_EMIT newManager(found);
    }
    // The smaller identifier connects; the other waits for it.
    if (m_own.identifier < beacon.identifier)
        connectTo(beacon.identifier, sender, beacon.port);
}

// Called for each beacon of a peer with a larger identifier, so a channel that exists or is being
// set up must stop a second attempt, as must an earlier unpairing.
void LanTethering::connectTo(const QString& identifier, const QHostAddress& address, quint16 port) {
    if (m_channels.contains(identifier) || m_connecting.contains(identifier) ||
        m_unpairedByUser.contains(identifier))
        return;
    m_connecting.insert(identifier);
    auto* socket = new QSslSocket;
    socket->setSslConfiguration(pskConfiguration());
    connect(socket, &QSslSocket::preSharedKeyAuthenticationRequired, this,
            [this](QSslPreSharedKeyAuthenticator* auth) {
                auth->setIdentity(PskIdentity);
                auth->setPreSharedKey(keys().channelKey);
            });
    // The true here and the false in acceptPending() tell the two ends of a connection apart.
    auto* channel = new PeerChannel(socket, true, m_own, m_ownProfile, m_network.timing, this);
    // The identifier is captured because the channel learns its remote only by pairing. It has to
    // leave m_connecting on failure and on destruction too, or later beacons of this peer would be
    // ignored.
    connect(channel, &PeerChannel::handshakeFailed, this, [this, identifier] {
        m_connecting.remove(identifier);
        Q_EMIT authErrorFromLocal(identifier);
    });
    connect(channel, &QObject::destroyed, this,
            [this, identifier] { m_connecting.remove(identifier); });
    // The handlers are attached before the connection starts, so no signal is missed.
    adopt(channel);
    socket->connectToHostEncrypted(address.toString(), port);
}

void LanTethering::acceptPending() {
    // One signal can stand for several waiting connections, hence the loop.
    while (auto* socket = qobject_cast<QSslSocket*>(m_server->nextPendingConnection())) {
        auto* channel = new PeerChannel(socket, false, m_own, m_ownProfile, m_network.timing, this);
        adopt(channel);
        channel->start();
    }
}

void LanTethering::adopt(PeerChannel* channel) {
    connect(channel, &PeerChannel::paired, this, [this, channel] { channelPaired(channel); });
    connect(channel, &PeerChannel::ended, this,
            [this, channel](PeerChannel::End reason) { channelEnded(channel, reason); });
    connect(channel, &PeerChannel::received, this,
            [this, channel](const QString& description, const QString& value) {
                Q_EMIT resourceReceived(channel->remoteProfile(), description, value);
            });
}

void LanTethering::channelPaired(PeerChannel* channel) {
    const ManagerInfo remote = channel->remote();
    m_connecting.remove(remote.identifier);
    // The peer was unpaired while the handshake ran, or dialled us afterwards. The channel was
    // never entered in m_channels, so channelEnded() ignores its end.
    if (m_unpairedByUser.contains(remote.identifier)) {
        channel->close(PeerChannel::End::Unpaired);
        return;
    }
    // A manager that reconnects (it lost the old channel before we noticed) replaces its
    // channel without a new pairing event.
    if (PeerChannel* old = m_channels.value(remote.identifier)) {
        // The new channel must be entered before the old one closes: channelEnded() then sees that
        // the old one is no longer current and reports no disconnection.
        m_channels.insert(remote.identifier, channel);
        old->close(PeerChannel::End::Shutdown);
        return;
    }
    m_channels.insert(remote.identifier, channel);
    m_pairingOrder << remote.identifier;
    // A new pairing shows a profile again that removeRemoteProfile() had hidden.
    m_removedProfiles.remove(channel->remoteProfile().profileIdentifier);
    // From now on a wrong password is reported again, even for addresses already reported.
    m_authFailures.clear();
    if (channel->connector())
        Q_EMIT pairedToRemote(remote);
    else
        Q_EMIT pairedFromLocal(remote);
    Q_EMIT profileConnected(channel->remoteProfile());
}

void LanTethering::channelEnded(PeerChannel* channel, PeerChannel::End reason) {
    const ManagerInfo remote = channel->remote();
    // Skips channels that never paired, were replaced, or were taken out by unpairManager() or
    // shutdown(), so their end is not reported here.
    if (m_channels.value(remote.identifier) != channel)
        return;
    m_channels.remove(remote.identifier);
    m_pairingOrder.removeAll(remote.identifier);
    // The next beacon of this manager counts as a new discovery.
    m_seen.remove(remote.identifier);
    // Unpaired can only come from the other end at this point, as a local unpairing removes the
    // entry first. It is remembered so that the next beacon does not connect again.
    if (reason == PeerChannel::End::Shutdown)
        Q_EMIT remoteManagerShutdown(remote.identifier);
    else if (reason == PeerChannel::End::Unpaired)
        m_unpairedByUser.insert(remote.identifier);
    else
        Q_EMIT commError(remote);
    Q_EMIT profileDisconnected(channel->remoteProfile());
    Q_EMIT unpairedManager(remote);
}

void LanTethering::unpairManager(const QString& managerIdentifier) {
    // Taking the channel out before closing it makes channelEnded() return early, so the signals
    // below are emitted once.
    PeerChannel* channel = m_channels.take(managerIdentifier);
    // Also noted for a manager without a channel, which blocks connections to it until the next
    // autoConnect().
    m_unpairedByUser.insert(managerIdentifier);
    if (!channel)
        return;
    m_pairingOrder.removeAll(managerIdentifier);
    const ManagerInfo remote = channel->remote();
    channel->close(PeerChannel::End::Unpaired);
    Q_EMIT profileDisconnected(channel->remoteProfile());
    Q_EMIT unpairedManager(remote);
}

// Lists the managers in the order they were paired.
QList<ManagerInfo> LanTethering::pairedManagers() const {
    QList<ManagerInfo> result;
    for (const QString& id : m_pairingOrder)
        result << m_channels.value(id)->remote();
    return result;
}

QList<ProfileInfo> LanTethering::remoteProfiles() const {
    QList<ProfileInfo> result;
    for (const QString& id : m_pairingOrder) {
        const ProfileInfo profile = m_channels.value(id)->remoteProfile();
        if (!m_removedProfiles.contains(profile.profileIdentifier))
            result << profile;
    }
    return result;
}

// Only hides the profile from remoteProfiles(); the channel stays open and sendString() still
// reaches it.
void LanTethering::removeRemoteProfile(const QString& profileIdentifier) {
    m_removedProfiles.insert(profileIdentifier);
}

void LanTethering::sendString(const ProfileInfo& profile, const QString& description,
                              const QString& value) {
    PeerChannel* channel = m_channels.value(profile.managerIdentifier);
    // The profile is compared as well, so an outdated ProfileInfo raises Error instead of reaching
    // another profile of the same manager.
    if (!channel || channel->remoteProfile().profileIdentifier != profile.profileIdentifier)
        throw Error(
            QStringLiteral("Profil %1 ist nicht verbunden.").arg(profile.profileIdentifier));
    channel->sendString(description, value);
}

// Ends the discovery window, not the search: beacons go on, and managers found later still pair.
void LanTethering::reportDiscovery() {
    Q_EMIT endManagersDiscovery(pairedManagers());
    Q_EMIT endProfilesDiscovery(remoteProfiles());
    Q_EMIT endAutoConnect();
}

void LanTethering::shutdown() {
    // Makes repeated calls harmless, including the one from the destructor, and covers an object
    // that was never started.
    if (!m_running)
        return;
    m_running = false;
    m_beaconTimer->stop();
    m_discoveryEnd->stop();
    // The channels are copied and the table cleared before closing, so channelEnded() finds no
    // entry and no disconnect signals are emitted during shutdown.
    const QList<PeerChannel*> channels = m_channels.values();
    m_channels.clear();
    m_pairingOrder.clear();
    for (PeerChannel* channel : channels)
        channel->close(PeerChannel::End::Shutdown);
    m_discovery->close();
    m_server->close();
}

} // namespace qvn

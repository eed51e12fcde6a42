/*
 * Finds the managers of a group by UDP beacons and keeps a channel to each paired one.
 * autoConnect() waits for the derived keys and then opens the sockets; a beacon leads to
 * connectTo(), an incoming socket to accept(), and both pass their channel to adopt(), which ties
 * its signals to a serial. m_links holds the unreleased channels by serial, m_channels the paired
 * ones by manager identifier. The channel handlers look their serial up first, so a late signal of
 * a released channel does nothing.
 */
#include "colleagues/peer/LanTethering.h"

#include "base/Error.h"
#include "colleagues/peer/PeerBeacon.h"
#include "colleagues/peer/PeerServer.h"

#include <QDateTime>
#include <QHostInfo>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QSslPreSharedKeyAuthenticator>
#include <QSslSocket>
#include <QTimer>
#include <QUdpSocket>
#include <QUuid>

namespace qvn {

namespace {
// Length of the discovery window in beacon intervals: with an interval of 2000 ms the result is
// reported after 6000 ms.
constexpr int DiscoveryRounds = 3;

QSslConfiguration pskConfiguration() {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // The suites picked below by name belong to TLS 1.2; TLS 1.3 names its suites differently and
    // negotiates pre-shared keys in another way.
    config.setProtocol(QSsl::TlsV1_2);
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    // The key authenticates both ends; no certificate authority is ever consulted.
    config.setCaCertificates({});
    // Both ends use this list. Suites of these two families need no certificate, which neither
    // side has to show.
    QList<QSslCipher> psk;
    for (const QSslCipher& cipher : QSslConfiguration::supportedCiphers()) {
        const QString name = cipher.name();
        if (name.startsWith(QLatin1String("ECDHE-PSK-")) || name.startsWith(QLatin1String("PSK-")))
            psk << cipher;
    }
    config.setCiphers(psk);
    return config;
}

// Identifiers are compared as text to decide who connects, so they need one common form: upper
// case, no braces.
QString newIdentifier() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Gives a null address if the adapter has no IPv4 entry; the callers test for that.
QHostAddress firstIPv4(const QNetworkInterface& adapter) {
    for (const QNetworkAddressEntry& entry : adapter.addressEntries())
        if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
            return entry.ip();
    return {};
}
} // namespace

// Both identifiers are drawn anew for each object, so after a restart the peers see a different
// manager.
LanTethering::LanTethering(const PeerNetwork& network, QObject* parent)
    : TetheringService(parent)
    , m_network(network)
    , m_own{newIdentifier(), QHostInfo::localHostName(), {}}
    , m_ownProfile(newIdentifier())
    , m_beaconTimer(new QTimer(this))
    , m_discoveryEnd(new QTimer(this)) {
    qRegisterMetaType<ManagerInfo>();
    qRegisterMetaType<ProfileInfo>();
    m_beaconTimer->setInterval(m_network.timing.beaconMs);
    connect(m_beaconTimer, &QTimer::timeout, this, &LanTethering::sendBeacon);
    m_discoveryEnd->setSingleShot(true);
    m_discoveryEnd->setInterval(m_network.timing.beaconMs * DiscoveryRounds);
    connect(m_discoveryEnd, &QTimer::timeout, this, &LanTethering::reportDiscovery);
}

// shutdown() releases the paired channels; those still in a handshake are left for this loop.
// keys() is a copy, as release() takes entries out of m_links.
LanTethering::~LanTethering() {
    shutdown();
    for (const quint64 serial : m_links.keys())
        release(serial, PeerChannel::End::Shutdown);
}

// Dropping the keys silences the beacons until new ones are derived. Channels that are already
// paired stay open.
void LanTethering::setPassword(const QString& password) {
    m_password = password;
    m_keys.reset();
    if (m_running || m_autoConnectWanted)
        deriveKeys();
}

void LanTethering::setGroup(const QString& group) {
    m_group = group;
    m_keys.reset();
    if (m_running || m_autoConnectWanted)
        deriveKeys();
}

void LanTethering::deriveKeys() {
    if (m_password.isEmpty())
        return;
    const QString group = m_group;
    const QString password = m_password;
    // The continuation runs on this object's thread. If the password changes from A to B while A
    // is being derived, A's result no longer matches and is dropped; of two runs for the same pair
    // the first to arrive wins.
    PeerKeys::deriveLater(group, password).then(this, [this, group, password](PeerKeys keys) {
        // a later change of group or password derives its own keys
        if (group != m_group || password != m_password || m_keys)
            return;
        m_keys = keys;
        if (m_autoConnectWanted)
            beginAutoConnect();
    });
}

// Forgets earlier unpairings, so those managers can pair again. The wish stays set until
// shutdown(), and a later change of group or password therefore derives keys at once.
void LanTethering::autoConnect() {
    m_unpairedByUser.clear();
    if (m_password.isEmpty()) {
        Q_EMIT error(NoPasswordText);
        return;
    }
    m_autoConnectWanted = true;
    if (m_keys)
        beginAutoConnect();
    else
        deriveKeys();
}

void LanTethering::beginAutoConnect() {
    if (!m_running)
        startNetwork();
    // startNetwork() may have given up because the named adapter is missing; it has then reported
    // that itself.
    if (!m_running)
        return;
    sendBeacon();
    m_discoveryEnd->start();
}

// Sets m_running last, once both sockets exist, since other methods take it as leave to use them.
// A failed listen() or bind() is reported but does not stop the start.
void LanTethering::startNetwork() {
    const QList<QNetworkInterface> chosen = adapters();
    QHostAddress listenOn(QHostAddress::AnyIPv4);
    if (!m_network.adapter.isEmpty()) {
        listenOn = chosen.isEmpty() ? QHostAddress() : firstIPv4(chosen.first());
        if (listenOn.isNull()) {
            Q_EMIT error(QStringLiteral("Der Netzwerkadapter \"%1\" ist nicht vorhanden oder hat "
                                        "keine IPv4-Adresse.")
                             .arg(m_network.adapter));
            return;
        }
    }
    // Port 0 lets the system choose a free one; the beacons carry the result to the peers.
    m_server = new PeerServer(pskConfiguration(), this);
    connect(m_server, &PeerServer::handshakeStarting, this, &LanTethering::accept);
    if (!m_server->listen(listenOn, 0))
        Q_EMIT error(m_server->errorString());

    const bool loopbackOnly =
        chosen.size() == 1 && (chosen.first().flags() & QNetworkInterface::IsLoopBack);
    // Sharing the address lets several programs on one host receive on the same beacon port.
    m_discovery = new QUdpSocket(this);
    if (!m_discovery->bind(QHostAddress::AnyIPv4, m_network.port,
                           QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        Q_EMIT error(m_discovery->errorString());
    }
    // Loopback multicast stays on this host; on a LAN it crosses no router.
    m_discovery->setSocketOption(QAbstractSocket::MulticastTtlOption, loopbackOnly ? 0 : 1);
    // Lets other managers on this host hear us. Our own beacons come back too, and beaconFrom()
    // drops them by their identifier.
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
        // An adapter named in the settings is matched by name alone, without the tests below; that
        // is how the loopback adapter can be chosen.
        if (!m_network.adapter.isEmpty()) {
            if (adapter.name() == m_network.adapter)
                result << adapter;
            continue;
        }
        if (!firstIPv4(adapter).isNull() && (flags & QNetworkInterface::IsUp) &&
            (flags & QNetworkInterface::IsRunning) && (flags & QNetworkInterface::CanMulticast) &&
            !(flags & QNetworkInterface::IsLoopBack))
            result << adapter;
    }
    return result;
}

quint16 LanTethering::channelPort() const {
    return m_server ? m_server->serverPort() : 0;
}

QHostAddress LanTethering::channelAddress() const {
    return m_server && m_server->isListening() ? m_server->serverAddress() : QHostAddress();
}

void LanTethering::sendBeacon() {
    // m_running must be tested first: m_server is null until the network has started.
    if (!m_running || !m_keys || !m_server->isListening())
        return;
    // Each adapter's beacon names the address of ours the receivers can reach.
    const QHostAddress listening = m_server->serverAddress();
    const bool everywhere = listening == QHostAddress(QHostAddress::AnyIPv4);
    for (const QNetworkInterface& adapter : adapters()) {
        const QHostAddress address = everywhere ? firstIPv4(adapter) : listening;
        const QByteArray datagram =
            PeerBeacon::now(m_own.identifier, address, channelPort()).encode(*m_keys);
        // One socket serves all adapters, so the outgoing one has to be set before each datagram.
        m_discovery->setMulticastInterface(adapter);
        m_discovery->writeDatagram(datagram, m_network.multicastGroup, m_network.port);
    }
    // A static peer takes the address the beacon came from when it names none.
    const QByteArray datagram =
        PeerBeacon::now(m_own.identifier, listening, channelPort()).encode(*m_keys);
    for (const QString& peer : std::as_const(m_network.staticPeers))
        m_discovery->writeDatagram(datagram, QHostAddress(peer), m_network.port);
}

void LanTethering::readBeacons() {
    while (m_discovery->hasPendingDatagrams()) {
        QHostAddress sender;
        // One byte more than a beacon: a longer datagram is cut to Size + 1 and so still differs
        // in length from a real one.
        QByteArray datagram(PeerBeacon::Size + 1, Qt::Uninitialized);
        const qint64 size = m_discovery->readDatagram(datagram.data(), datagram.size(), &sender);
        // Without keys the datagrams are still read and dropped, because a pending one would hold
        // back further readyRead signals.
        if (size > 0 && m_keys)
            beaconFrom(datagram.left(size), sender);
    }
}

// Needs m_keys to be set, which readBeacons() checks. Beacons of a paired manager keep coming
// through here, and connectTo() ignores them.
void LanTethering::beaconFrom(const QByteArray& datagram, const QHostAddress& sender) {
    PeerBeacon beacon;
    switch (PeerBeacon::decode(datagram, *m_keys, beacon)) {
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
    // The replay guard comes after decoding, so only beacons that passed the key check are entered
    // in it.
    if (beacon.identifier == m_own.identifier ||
        !m_replays.accept(beacon, QDateTime::currentMSecsSinceEpoch()))
        return;
    const QHostAddress address =
        beacon.address == QHostAddress(QHostAddress::AnyIPv4) ? sender : beacon.address;
    // Announced once per identifier; channelEnded() removes the entry, so a manager that comes
    // back is announced again.
    if (!m_seen.contains(beacon.identifier)) {
        const ManagerInfo found{beacon.identifier, address.toString(), {}};
        m_seen.insert(beacon.identifier, found);
        Q_EMIT newManager(found);
    }
    // The smaller identifier connects; the other waits for it.
    if (m_own.identifier < beacon.identifier)
        connectTo(beacon.identifier, address, beacon.port);
}

void LanTethering::connectTo(const QString& identifier, const QHostAddress& address, quint16 port) {
    if (!m_keys || m_channels.contains(identifier) || m_connecting.contains(identifier) ||
        m_unpairedByUser.contains(identifier))
        return;
    // With four handshakes running, a fifth manager waits here. A newer beacon overwrites its
    // entry, so the latest address and port are used.
    if (m_connecting.size() >= MaxConnecting) {
        m_waiting.insert(identifier, {address, port});
        return;
    }
    m_waiting.remove(identifier);
    m_connecting.insert(identifier);
    auto* socket = new QSslSocket;
    socket->setSslConfiguration(pskConfiguration());
    // The key is worked out now and copied into the lambda, so the I/O thread does not touch
    // m_keys, which the GUI thread may reset.
    const QByteArray identity = pskIdentityOf(m_own.identifier);
    // Answered on the I/O thread, from what it was given here.
    connect(socket, &QSslSocket::preSharedKeyAuthenticationRequired, socket,
            [identity, key = m_keys->channelKeyFor(identity)](QSslPreSharedKeyAuthenticator* auth) {
                auth->setIdentity(identity);
                auth->setPreSharedKey(key);
            });
    auto* channel =
        new PeerChannel(socket, true, identifier, m_own, m_ownProfile, m_network.timing);
    const quint64 serial = adopt(channel, true, identifier);
    connect(channel, &PeerChannel::handshakeFailed, this, [this, serial, identifier] {
        if (!m_links.contains(serial))
            return;
        release(serial, PeerChannel::End::Lost);
        Q_EMIT authErrorFromLocal(identifier);
    });
    // Opened last: once the channel runs on the I/O thread it can signal at any time, and by then
    // the serial and the connections must exist.
    channel->openIn(m_io.thread(), address.toString(), port);
}

// Each round takes one entry out before connectTo() sees it, so the loop ends even if connectTo()
// turns the manager down, for example because it has paired meanwhile.
void LanTethering::connectWaiting() {
    while (m_running && m_connecting.size() < MaxConnecting && !m_waiting.isEmpty()) {
        const auto next = m_waiting.constBegin();
        const QString identifier = next.key();
        const Waiting waiting = next.value();
        m_waiting.erase(next);
        connectTo(identifier, waiting.address, waiting.port);
    }
}

// The connector names itself by its PSK identity; its key for that identity proves the group
// password, and its hello must then come from the same identifier.
void LanTethering::accept(QSslSocket* socket) {
    // Who is calling is not known yet, hence the empty identifier; expect() supplies it during the
    // handshake.
    auto* channel =
        new PeerChannel(socket, false, QString(), m_own, m_ownProfile, m_network.timing);
    // Answered on the I/O thread, with the keys there were when the connection came.
    connect(socket, &QSslSocket::preSharedKeyAuthenticationRequired, channel,
            [channel, keys = m_keys](QSslPreSharedKeyAuthenticator* auth) {
                const QString remote = identifierOfPsk(auth->identity());
                if (remote.isEmpty() || !keys)
                    return; // no key: the handshake fails
                channel->expect(remote);
                auth->setPreSharedKey(keys->channelKeyFor(auth->identity()));
            });
    const quint64 serial = adopt(channel, false, QString());
    // Read before openIn(), while the socket still belongs to this thread.
    const QString address = socket->peerAddress().toString();
    connect(channel, &PeerChannel::handshakeFailed, this, [this, serial, address] {
        if (!m_links.contains(serial))
            return;
        release(serial, PeerChannel::End::Lost);
        Q_EMIT authErrorFromRemote(address);
    });
    channel->openIn(m_io.thread());
}

// The lambdas capture the serial, not the channel, and run on this object's thread. Serials start
// at 1, so 0 can stand for "no channel" in lookups.
quint64 LanTethering::adopt(PeerChannel* channel, bool connector, const QString& manager) {
    const quint64 serial = ++m_lastSerial;
    Link& link = m_links[serial];
    link.channel = channel;
    link.connector = connector;
    link.manager = manager;
    connect(channel, &PeerChannel::paired, this,
            [this, serial](const ManagerInfo& remote, const QString& remoteProfile) {
                channelPaired(serial, remote, remoteProfile);
            });
    connect(channel, &PeerChannel::ended, this,
            [this, serial](PeerChannel::End reason) { channelEnded(serial, reason); });
    connect(channel, &PeerChannel::received, this,
            [this, serial](const QString& description, const QString& value) {
                const auto link = m_links.constFind(serial);
                if (link != m_links.cend() && link->paired)
                    Q_EMIT resourceReceived(link->profile, description, value);
            });
    return serial;
}

void LanTethering::channelPaired(quint64 serial, const ManagerInfo& remote,
                                 const QString& remoteProfile) {
    const auto link = m_links.find(serial);
    if (link == m_links.end())
        return;
    link->paired = true;
    link->remote = remote;
    link->profile = {remote.identifier, remoteProfile};
    // Copied because connectWaiting() may add to m_links, which invalidates the iterator; link
    // must not be used after that call.
    const bool connector = link->connector;
    if (connector && m_connecting.remove(link->manager))
        connectWaiting();
    // The user may have unpaired this manager while its handshake was still running.
    if (m_unpairedByUser.contains(remote.identifier)) {
        release(serial, PeerChannel::End::Unpaired);
        return;
    }
    // A manager that reconnects (it lost the old channel before we noticed) replaces its
    // channel without a new pairing event.
    if (const auto old = m_channels.find(remote.identifier); old != m_channels.end()) {
        // The map names the new serial before the old channel is released. The old link is then
        // gone, so its late ended signal reports no disconnect, and the manager keeps its place in
        // the pairing order.
        const quint64 replaced = std::exchange(*old, serial);
        release(replaced, PeerChannel::End::Shutdown);
        return;
    }
    // m_channels and m_pairingOrder must change together: the lists of managers and profiles walk
    // the order and look up each serial.
    m_channels.insert(remote.identifier, serial);
    m_pairingOrder << remote.identifier;
    m_removedProfiles.remove(remoteProfile);
    m_authFailures.clear();
    if (connector)
        Q_EMIT pairedToRemote(remote);
    else
        Q_EMIT pairedFromLocal(remote);
    Q_EMIT profileConnected({remote.identifier, remoteProfile});
}

void LanTethering::channelEnded(quint64 serial, PeerChannel::End reason) {
    // A copy, since release() removes the entry and the signals below still need its data.
    const Link link = m_links.value(serial);
    if (!link.channel)
        return;
    release(serial, reason);
    const ManagerInfo& remote = link.remote;
    // Ends quietly for a channel that never paired or is no longer the manager's current one. A
    // missing entry yields 0, which matches no serial.
    if (!link.paired || m_channels.value(remote.identifier) != serial)
        return;
    m_channels.remove(remote.identifier);
    m_pairingOrder.removeAll(remote.identifier);
    m_seen.remove(remote.identifier);
    if (reason == PeerChannel::End::Shutdown)
        Q_EMIT remoteManagerShutdown(remote.identifier);
    else if (reason == PeerChannel::End::Unpaired)
        m_unpairedByUser.insert(remote.identifier);
    else
        Q_EMIT commError(remote);
    Q_EMIT profileDisconnected(link.profile);
    Q_EMIT unpairedManager(remote);
}

void LanTethering::release(quint64 serial, PeerChannel::End reason) {
    // Taking the link out makes a second release of the same serial do nothing. A connector that
    // had not paired yet also gives back its handshake slot, which lets a waiting manager start.
    const Link link = m_links.take(serial);
    if (!link.channel)
        return;
    link.channel->close(reason);
    if (link.connector && m_connecting.remove(link.manager))
        connectWaiting();
}

void LanTethering::unpairManager(const QString& managerIdentifier) {
    // Noted even without a channel: it keeps connectTo() from dialling and makes channelPaired()
    // reject a handshake already under way.
    m_unpairedByUser.insert(managerIdentifier);
    if (!m_channels.contains(managerIdentifier))
        return;
    const quint64 serial = m_channels.take(managerIdentifier);
    // Copied before release() forgets it. The closed channel's own ended signal finds no link, so
    // the two signals are sent from here.
    const Link link = m_links.value(serial);
    m_pairingOrder.removeAll(managerIdentifier);
    release(serial, PeerChannel::End::Unpaired);
    Q_EMIT profileDisconnected(link.profile);
    Q_EMIT unpairedManager(link.remote);
}

QList<ManagerInfo> LanTethering::pairedManagers() const {
    QList<ManagerInfo> result;
    for (const QString& id : m_pairingOrder)
        result << m_links.value(m_channels.value(id)).remote;
    return result;
}

QList<ProfileInfo> LanTethering::remoteProfiles() const {
    QList<ProfileInfo> result;
    for (const QString& id : m_pairingOrder) {
        const ProfileInfo profile = m_links.value(m_channels.value(id)).profile;
        if (!m_removedProfiles.contains(profile.profileIdentifier))
            result << profile;
    }
    return result;
}

void LanTethering::removeRemoteProfile(const QString& profileIdentifier) {
    // Hides the profile from remoteProfiles() and leaves the channel open; a new pairing shows it
    // again.
    m_removedProfiles.insert(profileIdentifier);
}

void LanTethering::sendString(const ProfileInfo& profile, const QString& description,
                              const QString& value) {
    // An unknown manager gives serial 0 and with it an empty link, so it ends in the same Error as
    // a profile that does not match.
    const Link link = m_links.value(m_channels.value(profile.managerIdentifier));
    if (!link.channel || link.profile.profileIdentifier != profile.profileIdentifier)
        throw Error(
            QStringLiteral("Profil %1 ist nicht verbunden.").arg(profile.profileIdentifier));
    link.channel->sendString(description, value);
}

// Reports what has paired by the end of the window. The beacon timer runs on, so later managers
// still pair.
void LanTethering::reportDiscovery() {
    Q_EMIT endManagersDiscovery(pairedManagers());
    Q_EMIT endProfilesDiscovery(remoteProfiles());
    Q_EMIT endAutoConnect();
}

void LanTethering::shutdown() {
    // Cleared even if nothing runs, so keys that are still being derived do not start the network
    // afterwards.
    m_autoConnectWanted = false;
    if (!m_running)
        return;
    // Must come before the releases: they can call connectWaiting(), which would otherwise open
    // new connections during the shutdown.
    m_running = false;
    m_waiting.clear();
    m_beaconTimer->stop();
    m_discoveryEnd->stop();
    const QList<quint64> paired = m_channels.values();
    // Emptied before the channels close; no unpaired or disconnected signals are sent for them.
    m_channels.clear();
    m_pairingOrder.clear();
    for (const quint64 serial : paired)
        release(serial, PeerChannel::End::Shutdown);
    m_discovery->close();
    m_server->close();
}

} // namespace qvn

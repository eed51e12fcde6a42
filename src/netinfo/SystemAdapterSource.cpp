/*
 * Builds the adapter list from Qt's interface data, enriched with what the system's text files say
 * about routes, name servers, ARP proxying and dhclient leases. The list is made synchronously and
 * afresh on each call, with nothing cached. The lease requests take another way: they are passed
 * on to the NetworkManager client, which answers later through the callback. The two parsers work
 * on plain text and touch no files themselves.
 */
#include "netinfo/SystemAdapterSource.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QtEndian>

namespace qvn {

namespace {
// A file that cannot be opened reads as empty text, so the parsers find nothing and the adapter
// list is still built.
QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString typeName(QNetworkInterface::InterfaceType type) {
    switch (type) {
    case QNetworkInterface::Ethernet:
        return QStringLiteral("Ethernet");
    case QNetworkInterface::Wifi:
        return QStringLiteral("WLAN");
    case QNetworkInterface::Ppp:
        return QStringLiteral("PPP");
    case QNetworkInterface::Virtual:
        return QStringLiteral("Virtuell");
    case QNetworkInterface::Ieee1394:
        return QStringLiteral("IEEE 1394");
    case QNetworkInterface::CanBus:
        return QStringLiteral("CAN");
    default:
        return QStringLiteral("Andere");
    }
}

// The first IPv4 address is the adapter's address; the others, IPv6 ones too, are further ones.
void fillAddresses(const QNetworkInterface& nic, AdapterInfo& info) {
    QStringList others;
    for (const QNetworkAddressEntry& entry : nic.addressEntries()) {
        const QHostAddress ip = entry.ip();
        // The still empty ipAddress marks that no IPv4 address has been seen yet. The mask comes
        // from the same entry, so the two belong together.
        if (info.ipAddress.isEmpty() && ip.protocol() == QAbstractSocket::IPv4Protocol) {
            info.ipAddress = ip.toString();
            info.subnetMask = entry.netmask().toString();
        } else {
            others << ip.toString();
        }
    }
    info.otherIpAddresses = others.join(QLatin1Char(' '));
}
} // namespace

QHash<QString, QString> defaultGateways(const QString& routeTable) {
    constexpr uint GatewayFlag = 0x2; // RTF_GATEWAY
    QHash<QString, QString> gateways;
    const QStringList lines = routeTable.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Starts at 1 because the first line holds the column headings.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Iface Destination Gateway Flags RefCnt Use Metric Mask ...; addresses as the kernel
        // holds them (network order) printed as a host-order number
        const QStringList f = lines.at(i).simplified().split(QLatin1Char(' '));
        // A default route has both destination and mask zero. Lines with fewer than 8 fields are
        // skipped, since field 7 is read here.
        if (f.size() < 8 || f.at(1) != QLatin1String("00000000") ||
            f.at(7) != QLatin1String("00000000"))
            continue;
        bool ok = false;
        const quint32 stored = f.at(2).toUInt(&ok, 16);
        // The first matching route of an interface wins; the metric is not compared.
        if (!ok || !(f.at(3).toUInt(nullptr, 16) & GatewayFlag) || gateways.contains(f.at(0)))
            continue;
        gateways.insert(f.at(0), QHostAddress(qFromBigEndian(stored)).toString());
    }
    return gateways;
}

QStringList nameServers(const QString& resolvConf) {
    QStringList servers;
    for (const QString& line : resolvConf.split(QLatin1Char('\n'))) {
        // simplified turns tabs and runs of blanks into single blanks, so the address is field 1
        // however the line is spaced.
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        if (f.size() >= 2 && f.at(0) == QLatin1String("nameserver"))
            servers << f.at(1);
    }
    return servers;
}

SystemAdapterSource::SystemAdapterSource(SystemFiles files, int networkManagerTimeoutMs)
    : m_files(std::move(files))
    , m_networkManager(networkManagerTimeoutMs) {}

QList<AdapterInfo> SystemAdapterSource::adapters() {
    // Routes, name servers and the ARP setting are read once, before the loop. The latter two are
    // system-wide and so are the same for each adapter.
    const QHash<QString, QString> gateways = defaultGateways(readText(m_files.routes));
    const QString dns = nameServers(readText(m_files.resolver)).join(QLatin1Char(' '));
    const bool arpProxy = readText(m_files.ipv4Conf + QStringLiteral("/all/proxy_arp")).trimmed() ==
                          QLatin1String("1");
    QList<AdapterInfo> list;
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
        if (nic.type() == QNetworkInterface::Loopback)
            continue;
        AdapterInfo info;
        info.deviceIndex = nic.index();
        info.adapterId = nic.name();
        info.description = nic.humanReadableName();
        info.physicalAddress = nic.hardwareAddress();
        info.adapterType = typeName(nic.type());
        info.dnsServers = dns;
        // Empty for an interface without a default route.
        info.gateway = gateways.value(nic.name());
        fillAddresses(nic, info);
        info.arpProxy = arpProxy;
        // Only dhclient's files are consulted here; without a match DHCP stays shown as off. A
        // lease held by NetworkManager has to be asked for through askLease.
        if (const auto lease = findDhclientLease(m_files.leaseFolders, nic.name()))
            info.setLease(*lease);
        list << info;
    }
    return list;
}

// The answer goes to the callback only; a list already returned by adapters is not changed.
void SystemAdapterSource::askLease(const QString& adapterId, QObject* context, LeaseAnswer answer) {
    m_networkManager.lease(adapterId, context, std::move(answer));
}

void SystemAdapterSource::releaseLease(const QString& adapterId, QObject* context, Done done) {
    m_networkManager.release(adapterId, context, std::move(done));
}

void SystemAdapterSource::renewLease(const QString& adapterId, QObject* context, Done done) {
    m_networkManager.renew(adapterId, context, std::move(done));
}

} // namespace qvn

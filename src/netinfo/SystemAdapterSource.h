#pragma once

#include "netinfo/AdapterSource.h"
#include "netinfo/NetworkManagerDhcp.h"

#include <QStringList>

namespace qvn {

// The files the adapter data come from besides the kernel's interface list; tests point them
// at their own.
struct SystemFiles {
    QString routes = QStringLiteral("/proc/net/route");
    QString resolver = QStringLiteral("/etc/resolv.conf");
    QString ipv4Conf = QStringLiteral("/proc/sys/net/ipv4/conf");
    QStringList leaseFolders = {QStringLiteral("/var/lib/dhcp"),
                                QStringLiteral("/var/lib/dhclient"),
                                QStringLiteral("/var/lib/NetworkManager")};
};

// The adapters of this machine: the kernel's interfaces and addresses (QNetworkInterface), the
// default gateway from the kernel's IPv4 route table, the resolver's name servers, and DHCP
// state, server and lease times from dhclient's lease files where readable; NetworkManager,
// where it runs, is asked for its lease on request. Release and renew go through
// NetworkManager.
class SystemAdapterSource : public AdapterSource {
public:
    // `networkManagerTimeoutMs` bounds each call to NetworkManager.
    explicit SystemAdapterSource(SystemFiles files = {}, int networkManagerTimeoutMs = 10000);

    QList<AdapterInfo> adapters() override;
    void askLease(const QString& adapterId, QObject* context, LeaseAnswer answer) override;
    void releaseLease(const QString& adapterId, QObject* context, Done done) override;
    void renewLease(const QString& adapterId, QObject* context, Done done) override;

private:
    SystemFiles m_files;
    NetworkManagerDhcp m_networkManager;
};

// The default IPv4 gateway per interface name from the text of /proc/net/route.
QHash<QString, QString> defaultGateways(const QString& routeTable);
// The name servers of a resolv.conf text, in order.
QStringList nameServers(const QString& resolvConf);

} // namespace qvn

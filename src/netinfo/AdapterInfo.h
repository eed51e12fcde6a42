#pragma once

#include "netinfo/DhcpLease.h"

#include <QList>
#include <QPair>
#include <QString>

namespace qvn {

// One network adapter as the network information window shows it; every value is text as shown.
struct AdapterInfo {
    int deviceIndex = 0;
    QString adapterId; // interface name
    QString description;
    QString physicalAddress;
    QString adapterType;
    bool dhcpEnabled = false;
    QString dhcpServer;
    QString dnsServers; // blank-separated
    QString gateway;
    QString subnetMask;
    QString ipAddress;
    QString otherIpAddresses; // blank-separated
    QString leaseExpires;
    QString leaseObtained;
    bool arpProxy = false;

    // DHCP on, with the lease's server and times.
    void setLease(const DhcpLease& lease);
    // The property rows in the window's order: caption and value.
    QList<QPair<QString, QString>> rows() const;
};

} // namespace qvn

/*
 * Turns the data of one adapter into caption and value rows for display, and copies a DHCP lease
 * into it as text. The lease has to be set before the rows are built, because the rows are a
 * snapshot of the fields.
 */
#include "netinfo/AdapterInfo.h"

namespace qvn {

namespace {
QString flag(bool on) {
    return on ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}
} // namespace

// A further call replaces the server and both times; nothing here turns DHCP off again.
void AdapterInfo::setLease(const DhcpLease& lease) {
    dhcpEnabled = true;
    dhcpServer = lease.server;
    leaseObtained = leaseTimeText(lease.obtained);
    leaseExpires = leaseTimeText(lease.expires);
}

// WINS does not exist on this platform: it is never used and names no server.
QList<QPair<QString, QString>> AdapterInfo::rows() const {
    // Unset values stay in the list as empty text, so an adapter has the same 18 rows whatever is
    // known about it.
    return {
        {QStringLiteral("DeviceIndex"), QString::number(deviceIndex)},
        {QStringLiteral("AdapterID"), adapterId},
        {QStringLiteral("Description"), description},
        {QStringLiteral("PhysicalAddress"), physicalAddress},
        {QStringLiteral("AdapterType"), adapterType},
        {QStringLiteral("DHCPEnabled"), flag(dhcpEnabled)},
        {QStringLiteral("DHCPServer"), dhcpServer},
        {QStringLiteral("DNSServer"), dnsServers},
        {QStringLiteral("Gateway"), gateway},
        {QStringLiteral("SubnetMask"), subnetMask},
        {QStringLiteral("IPAddress"), ipAddress},
        {QStringLiteral("OtherIPAddresses"), otherIpAddresses},
        {QStringLiteral("LeaseExpires"), leaseExpires},
        {QStringLiteral("LeaseObtained"), leaseObtained},
        {QStringLiteral("UsesWINS"), flag(false)},
        {QStringLiteral("PrimaryWINSServer"), QString()},
        {QStringLiteral("SecondaryWINSServer"), QString()},
        {QStringLiteral("ARPProxy"), flag(arpProxy)},
    };
}

} // namespace qvn

#pragma once

#include "netinfo/DhcpLease.h"

#include <QString>
#include <optional>

namespace qvn {

// The DHCP side of NetworkManager on the system bus: the lease of a device and the release and
// renewal of it. Where NetworkManager does not run, isRunning() is false and nothing is asked.
class NetworkManagerDhcp {
public:
    bool isRunning() const;
    // The device's DHCPv4 lease; nothing when the device is not managed or has no DHCP.
    std::optional<DhcpLease> lease(const QString& interfaceName) const;
    // Disconnect the device (its lease is released) / activate it again (a new lease). Both
    // throw Error with the German reason.
    void release(const QString& interfaceName) const;
    void renew(const QString& interfaceName) const;

private:
    QString devicePath(const QString& interfaceName) const;
};

} // namespace qvn

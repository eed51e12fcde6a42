#pragma once

#include "netinfo/AdapterInfo.h"

namespace qvn {

// Where the network information window reads the adapters and asks for a new DHCP lease.
class AdapterSource {
public:
    virtual ~AdapterSource() = default;

    // The adapters in the system's order, loopback left out.
    virtual QList<AdapterInfo> adapters() = 0;
    // Release or renew the DHCP lease of the adapter; throws Error with the German reason.
    virtual void releaseLease(const QString& adapterId) = 0;
    virtual void renewLease(const QString& adapterId) = 0;
};

} // namespace qvn

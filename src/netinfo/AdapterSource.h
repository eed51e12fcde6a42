#pragma once

#include "netinfo/AdapterInfo.h"
#include "netinfo/DhcpLease.h"

#include <functional>
#include <optional>

class QObject;

namespace qvn {

// Where the network information window reads the adapters and asks for a new DHCP lease. What
// the machine itself knows comes at once; what a DHCP service is asked comes later, on the
// thread of `context`, and not at all once `context` is gone.
class AdapterSource {
public:
    using LeaseAnswer = std::function<void(const std::optional<DhcpLease>&)>;
    // The German reason of a failure; empty when it succeeded.
    using Done = std::function<void(const QString& error)>;

    virtual ~AdapterSource() = default;

    // The adapters in the system's order, loopback left out.
    virtual QList<AdapterInfo> adapters() = 0;
    // The lease the DHCP service holds for the adapter; nothing when it knows none.
    virtual void askLease(const QString& adapterId, QObject* context, LeaseAnswer answer) = 0;
    // Release or renew the DHCP lease of the adapter.
    virtual void releaseLease(const QString& adapterId, QObject* context, Done done) = 0;
    virtual void renewLease(const QString& adapterId, QObject* context, Done done) = 0;
};

} // namespace qvn

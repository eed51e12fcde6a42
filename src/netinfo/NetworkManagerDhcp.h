#pragma once

#include "netinfo/DhcpLease.h"

#include <QString>
#include <functional>
#include <optional>

class QDBusMessage;
class QObject;

namespace qvn {

// The DHCP side of NetworkManager on the system bus: the lease of a device and the release and
// renewal of it. Every call is sent without waiting and has `timeoutMs` for its answer, which
// arrives on the thread of `context` and not at all once `context` is gone.
class NetworkManagerDhcp {
public:
    using LeaseAnswer = std::function<void(const std::optional<DhcpLease>&)>;
    // The German reason of a failure; empty when it succeeded.
    using Done = std::function<void(const QString& error)>;

    explicit NetworkManagerDhcp(int timeoutMs = 10000)
        : m_timeoutMs(timeoutMs) {}

    // The device's DHCPv4 lease; nothing when NetworkManager does not run, does not manage the
    // device, the device has no DHCP, or no answer comes in time.
    void lease(const QString& interfaceName, QObject* context, LeaseAnswer answer) const;
    // Disconnect the device (its lease is released) / activate it again (a new lease).
    void release(const QString& interfaceName, QObject* context, Done done) const;
    void renew(const QString& interfaceName, QObject* context, Done done) const;

private:
    // The device's object path, or the German reason it has none.
    void devicePath(const QString& interfaceName, const QString& what, QObject* context,
                    std::function<void(const QString& path, const QString& error)> then) const;

    // Finds the device, then sends the call made for it; `what` names the act for its reason.
    void act(const QString& interfaceName, const QString& what,
             std::function<QDBusMessage(const QString& device)> call, QObject* context,
             Done done) const;

    int m_timeoutMs;
};

} // namespace qvn

/*
 * Asks NetworkManager over the D-Bus system bus for a device's DHCP lease and has it drop or
 * rebuild the connection. Calls start from an interface name, which devicePath() turns into the
 * object path the other requests need. lease() then follows two properties: the device's DHCP
 * configuration object, and that object's option map. Failed reads end in empty values or no
 * lease, while release() and renew() throw Error. No state is kept between calls, so each one
 * looks the device up again.
 */
#include "netinfo/NetworkManagerDhcp.h"

#include "base/Error.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QTimeZone>
#include <QVariantMap>

namespace qvn {

namespace {
const QString Service = QStringLiteral("org.freedesktop.NetworkManager");
const QString RootPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString DeviceInterface = QStringLiteral("org.freedesktop.NetworkManager.Device");
const QString NoPath = QStringLiteral("/");

// An error reply becomes an invalid QVariant, which the callers' conversions turn into an empty
// path or an empty map; a failed read therefore looks the same as a missing value.
QVariant property(const QString& path, const QString& interface, const QString& name) {
    QDBusInterface object(Service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                          QDBusConnection::systemBus());
    const QDBusReply<QVariant> reply = object.call(QStringLiteral("Get"), interface, name);
    return reply.isValid() ? reply.value() : QVariant();
}

void check(const QDBusMessage& reply, const QString& what, const QString& interfaceName) {
    if (reply.type() == QDBusMessage::ErrorMessage)
        throw Error(QStringLiteral("%1 für %2 ist gescheitert: %3")
                        .arg(what, interfaceName, reply.errorMessage()));
}
} // namespace

bool NetworkManagerDhcp::isRunning() const {
    const QDBusConnection bus = QDBusConnection::systemBus();
    // The connection is tested first, because the bus interface can be asked for a registered
    // service only while the bus is connected.
    return bus.isConnected() && bus.interface()->isServiceRegistered(Service).value();
}

QString NetworkManagerDhcp::devicePath(const QString& interfaceName) const {
    QDBusInterface manager(Service, RootPath, Service, QDBusConnection::systemBus());
    const QDBusReply<QDBusObjectPath> reply =
        manager.call(QStringLiteral("GetDeviceByIpIface"), interfaceName);
    // An empty path stands for any failed lookup, so callers must test for it before they address
    // the device.
    return reply.isValid() ? reply.value().path() : QString();
}

std::optional<DhcpLease> NetworkManagerDhcp::lease(const QString& interfaceName) const {
    if (!isRunning())
        return std::nullopt;
    const QString device = devicePath(interfaceName);
    if (device.isEmpty())
        return std::nullopt;
    const auto config = property(device, DeviceInterface, QStringLiteral("Dhcp4Config"))
                            .value<QDBusObjectPath>()
                            .path();
    // D-Bus object paths cannot be empty, so "/" is the usual way to say that there is no object,
    // here no DHCPv4 configuration.
    if (config.isEmpty() || config == NoPath)
        return std::nullopt;
    const QVariantMap options = qdbus_cast<QVariantMap>(
        property(config, QStringLiteral("org.freedesktop.NetworkManager.DHCP4Config"),
                 QStringLiteral("Options")));
    DhcpLease lease;
    lease.server = options.value(QStringLiteral("dhcp_server_identifier")).toString();
    // The options are read as text and then converted; a missing or non-numeric one gives 0, which
    // leaves the times below unset.
    const qint64 expiry = options.value(QStringLiteral("expiry")).toString().toLongLong();
    const qint64 seconds = options.value(QStringLiteral("dhcp_lease_time")).toString().toLongLong();
    if (expiry > 0) {
        lease.expires = QDateTime::fromSecsSinceEpoch(expiry, Qt::UTC);
        // The start is not read but counted back from the end: expiry 1797492000 with a lease time
        // of 86400 gives 1797405600, one day earlier. Without a lease time only the end is known.
        if (seconds > 0)
            lease.obtained = lease.expires.addSecs(-seconds);
    }
    return lease;
}

void NetworkManagerDhcp::release(const QString& interfaceName) const {
    const QString device = devicePath(interfaceName);
    if (device.isEmpty())
        throw Error(QStringLiteral("Der Adapter %1 wird nicht vom NetworkManager verwaltet.")
                        .arg(interfaceName));
    QDBusInterface object(Service, device, DeviceInterface, QDBusConnection::systemBus());
    // The call blocks until the reply is there, so an error reply reaches the caller as an
    // exception from check().
    check(object.call(QStringLiteral("Disconnect")), QStringLiteral("Das Freigeben"),
          interfaceName);
}

void NetworkManagerDhcp::renew(const QString& interfaceName) const {
    const QString device = devicePath(interfaceName);
    if (device.isEmpty())
        throw Error(QStringLiteral("Der Adapter %1 wird nicht vom NetworkManager verwaltet.")
                        .arg(interfaceName));
    QDBusInterface manager(Service, RootPath, Service, QDBusConnection::systemBus());
    // no connection named: NetworkManager takes the best one for the device
    check(manager.call(QStringLiteral("ActivateConnection"),
                       QVariant::fromValue(QDBusObjectPath(NoPath)),
                       QVariant::fromValue(QDBusObjectPath(device)),
                       QVariant::fromValue(QDBusObjectPath(NoPath))),
          QStringLiteral("Das Erneuern"), interfaceName);
}

} // namespace qvn

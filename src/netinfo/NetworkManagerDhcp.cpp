/*
 * Talks to NetworkManager over D-Bus as chains of asynchronous calls, each started in the callback
 * of the one before. A chain begins with devicePath, which turns an interface name into an object
 * path; lease then follows two properties to the DHCP options, while release and renew go through
 * act to send one command. The helpers build the messages, send them and turn replies into values
 * or German error texts. The callbacks hold copies of what they need, so the only lifetime that
 * matters to a running chain is that of the context object.
 */
#include "netinfo/NetworkManagerDhcp.h"

#include "netinfo/NetInfoLog.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QTimeZone>
#include <QTimer>
#include <QVariantMap>

namespace qvn {

namespace {
// The same text serves as bus name and as the interface of the root object, which is why it is
// also passed as an interface below.
const QString Service = QStringLiteral("org.freedesktop.NetworkManager");
const QString RootPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString DeviceInterface = QStringLiteral("org.freedesktop.NetworkManager.Device");
// D-Bus knows no empty object path, so "/" means "no object", both in replies and in arguments.
const QString NoPath = QStringLiteral("/");

using Then = std::function<void(const QDBusMessage& reply)>;

// Runs `then` at most once, for a reply or an error alike, and never before send has returned. If
// `context` is destroyed first, it does not run.
void send(const QDBusMessage& call, int timeoutMs, QObject* context, Then then) {
    const QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        // answered as a call is, after the caller has returned
        QTimer::singleShot(0, context, [call, then = std::move(then)] {
            // An error reply is made up here so that callers need no separate path: noService
            // recognises its name like any other.
            then(call.createErrorReply(QDBusError::Disconnected,
                                       QStringLiteral("Keine Verbindung zum Systembus")));
        });
        return;
    }
    // As a child of `context` the watcher goes away with it, so an abandoned call leaves nothing
    // behind.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, timeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [watcher, then = std::move(then)] {
                         // The watcher is still emitting its signal, so it must not be deleted
                         // directly. deleteLater waits for the event loop, and the reply can still
                         // be read on the next line.
                         watcher->deleteLater();
                         then(watcher->reply());
                     });
}

QDBusMessage method(const QString& path, const QString& interface, const QString& name,
                    const QVariantList& arguments = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(Service, path, interface, name);
    call.setArguments(arguments);
    return call;
}

QDBusMessage propertyGet(const QString& path, const QString& interface, const QString& name) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        Service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call.setArguments({interface, name});
    return call;
}

// Get wraps the value in a D-Bus variant, which is unpacked here. On failure the result is an
// invalid QVariant, which the callers' conversions turn into an empty path or an empty map.
QVariant propertyOf(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qCDebug(lcNetInfo).noquote()
            << "no property from NetworkManager:" << reply.errorName() << reply.errorMessage();
        return {};
    }
    return reply.arguments().first().value<QDBusVariant>().variant();
}

bool noService(const QDBusMessage& reply) {
    const QString name = reply.errorName();
    // no system bus at all: no NetworkManager either
    return name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
           name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
           name == QLatin1String("org.freedesktop.DBus.Error.Disconnected");
}

// A call that runs out of time can be reported under either name. A normal reply has no error name
// and matches neither.
bool noAnswer(const QDBusMessage& reply) {
    const QString name = reply.errorName();
    return name == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
           name == QLatin1String("org.freedesktop.DBus.Error.Timeout");
}

// The German reason of a failed call, empty when it succeeded.
QString failureOf(const QDBusMessage& reply, const QString& what, const QString& interfaceName,
                  int timeoutMs) {
    // Callers take an empty text as success, so each branch below has to return a text that is not
    // empty.
    if (reply.type() != QDBusMessage::ErrorMessage)
        return {};
    qCDebug(lcNetInfo).noquote() << what << "for" << interfaceName << "failed:" << reply.errorName()
                                 << reply.errorMessage();
    if (noService(reply))
        return QStringLiteral("%1 ist hier nicht möglich: Auf diesem Rechner läuft kein "
                              "NetworkManager, über den Quorvin die DHCP-Leases verwaltet.")
            .arg(what);
    // Whole seconds, at least 1: 10000 ms is shown as 10, 2500 as 2 and 500 as 1 instead of 0.
    if (noAnswer(reply))
        return QStringLiteral("%1 für %2 ist gescheitert: Zeitüberschreitung, der NetworkManager "
                              "hat nicht innerhalb von %3 s geantwortet.")
            .arg(what, interfaceName)
            .arg(qMax(1, timeoutMs / 1000));
    // All three texts go into one arg call, so a percent sign in the error message is not taken
    // for a placeholder.
    return QStringLiteral("%1 für %2 ist gescheitert: %3")
        .arg(what, interfaceName, reply.errorMessage());
}

// Missing options read as an empty server or as 0. An empty map therefore still gives a lease,
// with no server and invalid times.
std::optional<DhcpLease> leaseOf(const QVariantMap& options) {
    DhcpLease lease;
    lease.server = options.value(QStringLiteral("dhcp_server_identifier")).toString();
    const qint64 expiry = options.value(QStringLiteral("expiry")).toString().toLongLong();
    const qint64 seconds = options.value(QStringLiteral("dhcp_lease_time")).toString().toLongLong();
    // The options carry the end and the length, so the start is worked out: expiry 1797492000 with
    // a lease time of 3600 gives 1797488400. Without an expiry both times stay invalid.
    if (expiry > 0) {
        lease.expires = QDateTime::fromSecsSinceEpoch(expiry, Qt::UTC);
        if (seconds > 0)
            lease.obtained = lease.expires.addSecs(-seconds);
    }
    return lease;
}
} // namespace

void NetworkManagerDhcp::devicePath(
    const QString& interfaceName, const QString& what, QObject* context,
    std::function<void(const QString& path, const QString& error)> then) const {
    // Copied into a local so that the callbacks do not capture `this`; the answer may arrive after
    // this object is gone.
    const int timeoutMs = m_timeoutMs;
    send(method(RootPath, Service, QStringLiteral("GetDeviceByIpIface"), {interfaceName}),
         timeoutMs, context, [=](const QDBusMessage& reply) {
             if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                 then(reply.arguments().first().value<QDBusObjectPath>().path(), QString());
                 return;
             }
             // Only a missing service and a timeout keep their own reason; any other error is
             // reported as a device NetworkManager does not manage.
             if (noService(reply) || noAnswer(reply))
                 then(QString(), failureOf(reply, what, interfaceName, timeoutMs));
             else
                 then(QString(),
                      QStringLiteral("Der Adapter %1 wird nicht vom NetworkManager verwaltet.")
                          .arg(interfaceName));
         });
}

// Three calls in turn: the device's path, the path of its DHCPv4 configuration, and that object's
// options. A failure at any stage ends the chain with nullopt.
void NetworkManagerDhcp::lease(const QString& interfaceName, QObject* context,
                               LeaseAnswer answer) const {
    const int timeoutMs = m_timeoutMs;
    // No act is named, because the error text is only tested for being empty and never shown.
    devicePath(interfaceName, QString(), context, [=](const QString& device, const QString& error) {
        if (!error.isEmpty()) {
            answer(std::nullopt);
            return;
        }
        send(propertyGet(device, DeviceInterface, QStringLiteral("Dhcp4Config")), timeoutMs,
             context, [=](const QDBusMessage& reply) {
                 const QString config = propertyOf(reply).value<QDBusObjectPath>().path();
                 // Empty means the property could not be read, "/" that the device has no DHCPv4
                 // configuration.
                 if (config.isEmpty() || config == NoPath) {
                     answer(std::nullopt);
                     return;
                 }
                 send(propertyGet(config,
                                  QStringLiteral("org.freedesktop.NetworkManager.DHCP4Config"),
                                  QStringLiteral("Options")),
                      timeoutMs, context, [=](const QDBusMessage& options) {
                          if (options.type() != QDBusMessage::ReplyMessage)
                              answer(std::nullopt);
                          else
                              answer(leaseOf(qdbus_cast<QVariantMap>(propertyOf(options))));
                      });
             });
    });
}

void NetworkManagerDhcp::act(const QString& interfaceName, const QString& what,
                             std::function<QDBusMessage(const QString& device)> call,
                             QObject* context, Done done) const {
    const int timeoutMs = m_timeoutMs;
    // The longer wording is for failures of the lookup, whose text may not name the adapter: "Das
    // Freigeben der IP-Adresse ist hier nicht möglich". The command itself uses the short form
    // followed by the adapter's name.
    devicePath(interfaceName, what + QStringLiteral(" der IP-Adresse"), context,
               [=](const QString& device, const QString& error) {
                   if (!error.isEmpty()) {
                       done(error);
                       return;
                   }
                   // `call` is only invoked here because the message needs the device path just
                   // found.
                   send(call(device), timeoutMs, context, [=](const QDBusMessage& reply) {
                       done(failureOf(reply, what, interfaceName, timeoutMs));
                   });
               });
}

// Disconnect takes the whole device down, not just its address, so the connection is lost until
// the device is activated again, for example by renew.
void NetworkManagerDhcp::release(const QString& interfaceName, QObject* context, Done done) const {
    act(
        interfaceName, QStringLiteral("Das Freigeben"),
        [](const QString& device) {
            return method(device, DeviceInterface, QStringLiteral("Disconnect"));
        },
        context, std::move(done));
}

// The arguments are connection, device and specific object, in that order. The reply comes when
// activation has begun, so an empty error does not yet mean that a new lease is there.
void NetworkManagerDhcp::renew(const QString& interfaceName, QObject* context, Done done) const {
    act(
        interfaceName, QStringLiteral("Das Erneuern"),
        [](const QString& device) {
            // no connection named: NetworkManager takes the best one for the device
            return method(RootPath, Service, QStringLiteral("ActivateConnection"),
                          {QVariant::fromValue(QDBusObjectPath(NoPath)),
                           QVariant::fromValue(QDBusObjectPath(device)),
                           QVariant::fromValue(QDBusObjectPath(NoPath))});
        },
        context, std::move(done));
}

} // namespace qvn

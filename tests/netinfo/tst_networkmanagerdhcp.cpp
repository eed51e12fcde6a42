// Lease, release and renewal through NetworkManager, spoken to over D-Bus: a NetworkManager of
// the test's own answers on a bus that stands in for the system bus, with one managed device,
// an unmanaged adapter, and a refusal as NetworkManager sends it without the user's
// permission. Without the service the program says in German why it cannot act.
#include "base/Error.h"
#include "netinfo/NetworkManagerDhcp.h"
#include "netinfo/SystemAdapterSource.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QProcess>
#include <QThread>
#include <QtTest>
#include <functional>

using namespace qvn;

namespace {
const QString DevicePath = QStringLiteral("/org/freedesktop/NetworkManager/Devices/3");
const QString ConfigPath = QStringLiteral("/org/freedesktop/NetworkManager/DHCP4Config/7");
constexpr qint64 Expiry = 1797505200;

// What the fake was asked, in order.
QStringList calls;
bool refuse = false;

class FakeManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager")
public Q_SLOTS:
    QDBusObjectPath GetDeviceByIpIface(const QString& name) {
        if (name == QLatin1String("eth7"))
            return QDBusObjectPath(DevicePath);
        sendErrorReply(QStringLiteral("org.freedesktop.NetworkManager.UnknownDevice"),
                       QStringLiteral("No device found for the requested iface."));
        return {};
    }
    QDBusObjectPath ActivateConnection(const QDBusObjectPath& connection,
                                       const QDBusObjectPath& device,
                                       const QDBusObjectPath& specific) {
        calls << QStringLiteral("ActivateConnection %1 %2 %3")
                     .arg(connection.path(), device.path(), specific.path());
        return QDBusObjectPath(
            QStringLiteral("/org/freedesktop/NetworkManager/ActiveConnection/9"));
    }
};

class FakeDevice : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager.Device")
    Q_PROPERTY(QDBusObjectPath Dhcp4Config READ dhcp4Config)
public:
    QDBusObjectPath dhcp4Config() const { return QDBusObjectPath(ConfigPath); }
public Q_SLOTS:
    void Disconnect() {
        if (refuse) {
            sendErrorReply(QStringLiteral("org.freedesktop.NetworkManager.PermissionDenied"),
                           QStringLiteral("Not authorized to disconnect the device"));
            return;
        }
        calls << QStringLiteral("Disconnect");
    }
};

class FakeDhcp4Config : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager.DHCP4Config")
    Q_PROPERTY(QVariantMap Options READ options)
public:
    QVariantMap options() const {
        return {{QStringLiteral("dhcp_server_identifier"), QStringLiteral("10.77.0.1")},
                {QStringLiteral("expiry"), QString::number(Expiry)},
                {QStringLiteral("dhcp_lease_time"), QStringLiteral("3600")}};
    }
};
} // namespace

class TstNetworkManagerDhcp : public QObject {
    Q_OBJECT
    QProcess bus;
    // The program's calls block until answered: the fake answers from a thread of its own.
    QThread service;
    FakeManager manager;
    FakeDevice device;
    FakeDhcp4Config config;

    // The text of the Error the call throws; empty when it throws none.
    template <class F> static QString errorOf(F&& call) {
        try {
            call();
        } catch (const Error& e) {
            return e.message();
        }
        return {};
    }

private Q_SLOTS:
    void initTestCase() {
        // The program finds "the system bus" at this address; set before its first use.
        bus.start(QStringLiteral("dbus-daemon"),
                  {"--session", "--nofork", "--nopidfile", "--print-address=1"});
        QVERIFY(bus.waitForStarted() && bus.waitForReadyRead(10000));
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.readLine().trimmed());
        QVERIFY(!NetworkManagerDhcp().isRunning());
        QDBusConnection side = QDBusConnection::connectToBus(
            QString::fromLocal8Bit(qgetenv("DBUS_SYSTEM_BUS_ADDRESS")), QStringLiteral("nm"));
        QVERIFY(side.isConnected());
        service.start();
        for (QObject* o : std::initializer_list<QObject*>{&manager, &device, &config})
            o->moveToThread(&service);
        const auto exported =
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties;
        QVERIFY(side.registerObject(QStringLiteral("/org/freedesktop/NetworkManager"), &manager,
                                    exported));
        QVERIFY(side.registerObject(DevicePath, &device, exported));
        QVERIFY(side.registerObject(ConfigPath, &config, exported));
    }
    void cleanupTestCase() {
        service.quit();
        service.wait();
        bus.terminate();
        bus.waitForFinished();
    }
    void init() {
        calls.clear();
        refuse = false;
    }

    // Runs first: the service is on the bus but not yet under its name.
    void withoutNetworkManagerTheWindowSaysWhy() {
        SystemAdapterSource source;
        const struct {
            std::function<void()> call;
            QString what;
        } cases[] = {{[&] { source.releaseLease(QStringLiteral("eth7")); },
                      QStringLiteral("Das Freigeben der IP-Adresse")},
                     {[&] { source.renewLease(QStringLiteral("eth7")); },
                      QStringLiteral("Das Erneuern der IP-Adresse")}};
        for (const auto& c : cases) {
            const QString text = errorOf(c.call);
            QVERIFY2(text.startsWith(c.what + QStringLiteral(" ist hier nicht möglich")) &&
                         text.contains(QStringLiteral("kein NetworkManager")),
                     qPrintable(text));
        }
        QVERIFY(!NetworkManagerDhcp().lease(QStringLiteral("eth7")));
        QCOMPARE(calls, QStringList());
    }

    void managedDeviceIsReleasedAndRenewed() {
        QDBusConnection side = QDBusConnection(QStringLiteral("nm"));
        QVERIFY(side.registerService(QStringLiteral("org.freedesktop.NetworkManager")));
        NetworkManagerDhcp nm;
        QVERIFY(nm.isRunning());

        const std::optional<DhcpLease> lease = nm.lease(QStringLiteral("eth7"));
        QVERIFY(lease);
        QCOMPARE(lease->server, QStringLiteral("10.77.0.1"));
        QCOMPARE(lease->expires, QDateTime::fromSecsSinceEpoch(Expiry, Qt::UTC));
        QCOMPARE(lease->obtained, QDateTime::fromSecsSinceEpoch(Expiry - 3600, Qt::UTC));
        QVERIFY(!nm.lease(QStringLiteral("wlan9")));

        SystemAdapterSource source;
        source.releaseLease(QStringLiteral("eth7"));
        source.renewLease(QStringLiteral("eth7"));
        // No connection named: NetworkManager picks the device's best one.
        QCOMPARE(calls, (QStringList{QStringLiteral("Disconnect"),
                                     QStringLiteral("ActivateConnection / %1 /").arg(DevicePath)}));

        // An adapter NetworkManager does not manage, and a refusal, are named.
        const struct {
            std::function<void()> call;
            QString text;
        } failures[] = {
            {[&] { source.renewLease(QStringLiteral("wlan9")); },
             QStringLiteral("Der Adapter wlan9 wird nicht vom NetworkManager verwaltet.")},
            {[&] {
                 refuse = true;
                 source.releaseLease(QStringLiteral("eth7"));
             },
             QStringLiteral("Das Freigeben für eth7 ist gescheitert: Not authorized to "
                            "disconnect the device")}};
        for (const auto& f : failures)
            QCOMPARE(errorOf(f.call), f.text);
        QCOMPARE(calls.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TstNetworkManagerDhcp)
#include "tst_networkmanagerdhcp.moc"

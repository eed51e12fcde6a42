// Lease, release and renewal through NetworkManager, spoken to over D-Bus: a NetworkManager of
// the test's own answers on a bus that stands in for the system bus, with one managed device,
// an unmanaged adapter, and a refusal as NetworkManager sends it without the user's
// permission. Without the service the program says in German why it cannot act; a slow one
// holds up neither the window nor, beyond the deadline, the call.
#include "ScriptedPrompter.h"
#include "netinfo/NetworkManagerDhcp.h"
#include "netinfo/SystemAdapterSource.h"
#include "netinfo/TDFIpInfo.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QProcess>
#include <QSemaphore>
#include <QTableWidget>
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
// While set, ActivateConnection answers only once the test releases `answerRenew`.
std::atomic<bool> holdRenew = false;
QSemaphore answerRenew;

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
        if (holdRenew)
            answerRenew.tryAcquire(1, 10000);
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
// The machine's own data of the one adapter NetworkManager manages here; its lease and its
// renewal come from NetworkManager.
class ManagedAdapterSource : public SystemAdapterSource {
public:
    using SystemAdapterSource::SystemAdapterSource;
    QList<AdapterInfo> adapters() override {
        AdapterInfo eth7;
        eth7.adapterId = eth7.description = QStringLiteral("eth7");
        return {eth7};
    }
};

QString shownValue(const TDFIpInfo& window, const QString& caption) {
    for (int row = 0; row < window.lvwInfo->rowCount(); ++row)
        if (window.lvwInfo->item(row, 0)->text() == caption)
            return window.lvwInfo->item(row, 1)->text();
    return {};
}
} // namespace

class TstNetworkManagerDhcp : public QObject {
    Q_OBJECT
    QProcess bus;
    // The program's calls block until answered: the fake answers from a thread of its own.
    QThread service;
    FakeManager manager;
    FakeDevice device;
    FakeDhcp4Config config;

    test::ScriptedPrompter prompter;

    // The reason the call gives once it answers; empty when it succeeded.
    QString errorOf(const std::function<void(AdapterSource::Done)>& call) {
        std::optional<QString> error;
        call([&](const QString& e) { error = e; });
        if (!QTest::qWaitFor([&] { return error.has_value(); }, 20000))
            return QStringLiteral("<no answer>");
        return *error;
    }
    std::optional<DhcpLease> leaseOf(const NetworkManagerDhcp& nm, const QString& name) {
        std::optional<std::optional<DhcpLease>> answer;
        nm.lease(name, this, [&](const std::optional<DhcpLease>& lease) { answer = lease; });
        if (!QTest::qWaitFor([&] { return answer.has_value(); }, 20000))
            return DhcpLease{QStringLiteral("<no answer>"), {}, {}};
        return *answer;
    }

private Q_SLOTS:
    void initTestCase() {
        // The program finds "the system bus" at this address; set before its first use.
        bus.start(QStringLiteral("dbus-daemon"),
                  {"--session", "--nofork", "--nopidfile", "--print-address=1"});
        QVERIFY(bus.waitForStarted() && bus.waitForReadyRead(10000));
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.readLine().trimmed());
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
        holdRenew = false;
        prompter.clear();
    }

    // Runs first: the service is on the bus but not yet under its name.
    void withoutNetworkManagerTheWindowSaysWhy() {
        SystemAdapterSource source;
        QString errorText;
        const struct {
            std::function<void()> call;
            QString what;
        } cases[] = {{[&] {
                          errorText = errorOf([&](auto done) {
                              source.releaseLease(QStringLiteral("eth7"), this, done);
                          });
                      },
                      QStringLiteral("Das Freigeben der IP-Adresse")},
                     {[&] {
                          errorText = errorOf([&](auto done) {
                              source.renewLease(QStringLiteral("eth7"), this, done);
                          });
                      },
                      QStringLiteral("Das Erneuern der IP-Adresse")}};
        for (const auto& c : cases) {
            c.call();
            const QString text = errorText;
            QVERIFY2(text.startsWith(c.what + QStringLiteral(" ist hier nicht möglich")) &&
                         text.contains(QStringLiteral("kein NetworkManager")),
                     qPrintable(text));
        }
        QVERIFY(!leaseOf(NetworkManagerDhcp(), QStringLiteral("eth7")));
        QCOMPARE(calls, QStringList());
    }

    void managedDeviceIsReleasedAndRenewed() {
        QDBusConnection side = QDBusConnection(QStringLiteral("nm"));
        QVERIFY(side.registerService(QStringLiteral("org.freedesktop.NetworkManager")));
        NetworkManagerDhcp nm;
        const std::optional<DhcpLease> lease = leaseOf(nm, QStringLiteral("eth7"));
        QVERIFY(lease);
        QCOMPARE(lease->server, QStringLiteral("10.77.0.1"));
        QCOMPARE(lease->expires, QDateTime::fromSecsSinceEpoch(Expiry, Qt::UTC));
        QCOMPARE(lease->obtained, QDateTime::fromSecsSinceEpoch(Expiry - 3600, Qt::UTC));
        QVERIFY(!leaseOf(nm, QStringLiteral("wlan9")));

        SystemAdapterSource source;
        QCOMPARE(errorOf([&](auto done) { source.releaseLease("eth7", this, done); }), QString());
        QCOMPARE(errorOf([&](auto done) { source.renewLease("eth7", this, done); }), QString());
        // No connection named: NetworkManager picks the device's best one.
        QCOMPARE(calls, (QStringList{QStringLiteral("Disconnect"),
                                     QStringLiteral("ActivateConnection / %1 /").arg(DevicePath)}));

        // An adapter NetworkManager does not manage, and a refusal, are named.
        QCOMPARE(errorOf([&](auto done) { source.renewLease("wlan9", this, done); }),
                 QStringLiteral("Der Adapter wlan9 wird nicht vom NetworkManager verwaltet."));
        refuse = true;
        QCOMPARE(errorOf([&](auto done) { source.releaseLease("eth7", this, done); }),
                 QStringLiteral("Das Freigeben für eth7 ist gescheitert: Not authorized to "
                                "disconnect the device"));
        QCOMPARE(calls.size(), 2);
    }

    // The window shows NetworkManager's lease when it arrives, and while a renewal waits for
    // NetworkManager the window goes on and its lease buttons say why they rest.
    void windowAnswersWhileNetworkManagerRenews() {
        TDFIpInfo window(std::make_unique<ManagedAdapterSource>());
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.show();
        QTRY_COMPARE(shownValue(window, "LeaseExpires"),
                     leaseTimeText(QDateTime::fromSecsSinceEpoch(Expiry, Qt::UTC)));
        QCOMPARE(shownValue(window, "DHCPServer"), QStringLiteral("10.77.0.1"));

        holdRenew = true;
        window.TBDHCPRenew->trigger();
        QVERIFY2(calls.isEmpty(), "the window waited for NetworkManager");
        QVERIFY(!window.TBDHCPRenew->isEnabled() && !window.TBDHCPRelease->isEnabled());
        QVERIFY(window.TBDHCPRenew->toolTip().contains("wartet noch"));
        bool ticked = false;
        QTimer::singleShot(0, this, [&] { ticked = true; });
        QTRY_VERIFY(ticked);
        answerRenew.release();
        QTRY_VERIFY(window.TBDHCPRenew->isEnabled());
        QCOMPARE(calls, QStringList{QStringLiteral("ActivateConnection / %1 /").arg(DevicePath)});
        QCOMPARE(window.TBDHCPRenew->toolTip(),
                 QStringLiteral("IP-Adresse des aktuellen Adapters erneuern"));
        QCOMPARE(prompter.texts(), QStringList());
    }

    // A NetworkManager that does not answer is given up after the deadline, and said so.
    void silentNetworkManagerTimesOut() {
        holdRenew = true;
        const NetworkManagerDhcp nm(300);
        const QString text =
            errorOf([&](auto done) { nm.renew(QStringLiteral("eth7"), this, done); });
        answerRenew.release();
        QVERIFY2(text.startsWith(QStringLiteral("Das Erneuern für eth7 ist gescheitert: "
                                                "Zeitüberschreitung")),
                 qPrintable(text));
        QTRY_COMPARE(calls.size(), 1); // the fake is free again
    }
};

QTEST_MAIN(TstNetworkManagerDhcp)
#include "tst_networkmanagerdhcp.moc"

/*
 * Builds a small network inside a throwaway namespace and checks that the network information
 * window shows what was set up there. init() writes a resolver file and a lease file into a
 * temporary folder, and `system` hands their places to the SystemAdapterSource behind the window.
 * The order in a test matters: the namespace is made and filled with `ip`, the test's thread
 * enters it, and then the window is built, so that it finds the namespace's adapters and not the
 * machine's. Where the namespace cannot be made, the test is skipped.
 */
#include "NetNamespace.h"
#include "ScriptedPrompter.h"
#include "netinfo/DhcpLease.h"
#include "netinfo/SystemAdapterSource.h"
#include "netinfo/TDFIpInfo.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <unistd.h>

using namespace qvn;

namespace {
// Must match `expire epoch` in the lease text that init() writes. With the lease time of 3600
// given there, the lease was obtained at 1797501600 - 3600 = 1797498000.
const QDateTime LeaseEnd = QDateTime::fromSecsSinceEpoch(1797501600, Qt::UTC);

// A failed QVERIFY returns from this helper alone: the test is marked as failed, but the caller
// runs on. The file is flushed and closed when `file` goes out of scope.
void writeFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

QString value(const TDFIpInfo& window, const QString& caption) {
    for (int row = 0; row < window.lvwInfo->rowCount(); ++row) {
        if (window.lvwInfo->item(row, 0)->text() == caption)
            return window.lvwInfo->item(row, 1)->text();
    }
    // A missing caption gives a text that names it, so the failed comparison tells which row was
    // absent.
    return QStringLiteral("<no row %1>").arg(caption);
}
} // namespace

// The network information window on network namespaces with known adapters, addresses, routes
// and lease files.
class TstIpInfo : public QObject {
    Q_OBJECT
    test::ScriptedPrompter prompter;
    QTemporaryDir files;
    SystemFiles system;

private Q_SLOTS:
    // Runs before each test function, so the first lease is back after adapterWithKnownSettings()
    // has written a renewed one.
    void init() {
        prompter.clear();
        system.resolver = files.filePath(QStringLiteral("resolv.conf"));
        system.leaseFolders = {files.path()};
        writeFile(system.resolver, "nameserver 10.77.0.53\nnameserver 10.77.0.54\n");
        writeFile(files.filePath(QStringLiteral("dhclient.leases")),
                  "lease {\n  interface \"dum0\";\n  option dhcp-lease-time 3600;\n"
                  "  option dhcp-server-identifier 10.77.0.1;\n  expire epoch 1797501600;\n}\n");
    }

    void adapterWithKnownSettings() {
        NetNamespace ns(QStringLiteral("qvn-ipinfo-%1").arg(getpid()));
        if (!ns.problem().isEmpty())
            QSKIP(qPrintable(ns.problem()));
        // a veth pair: its far end is the second adapter
        QVERIFY2(ns.ip({"link", "add", "dum0", "address", "02:00:00:00:77:05", "type", "veth",
                        "peer", "name", "far0"}),
                 qPrintable(ns.problem()));
        QVERIFY(ns.ip({"addr", "add", "10.77.0.5/24", "dev", "dum0"}));
        QVERIFY(ns.ip({"addr", "add", "10.77.0.6/24", "dev", "dum0"}));
        QVERIFY(ns.ip({"link", "set", "dum0", "up"}));
        QVERIFY(ns.ip({"link", "set", "far0", "up"}));
        QVERIFY2(ns.ip({"route", "add", "default", "via", "10.77.0.1"}), qPrintable(ns.problem()));
        QVERIFY2(ns.enter(), qPrintable(ns.problem()));
        // Once the thread is inside, /proc/sys/net is the namespace's, so the machine's own
        // setting stays as it is. ARPProxy is TRUE below because of this line.
        writeFile(QStringLiteral("/proc/sys/net/ipv4/conf/all/proxy_arp"), "1\n");

        // The window deletes itself when closed. The QPointer then turns null, which the end of
        // the test waits for.
        QPointer<TDFIpInfo> window = new TDFIpInfo(std::make_unique<SystemAdapterSource>(system));
        window->show();
        QCOMPARE(window->lbNIC->count(), 2); // lo is no adapter
        QCOMPARE(window->lbNIC->currentRow(), 0);
        const auto rows = window->lbNIC->findItems(QStringLiteral("dum0"), Qt::MatchExactly);
        QCOMPARE(rows.size(), 1);
        window->lbNIC->setCurrentItem(rows.first());
        const QStringList captions = {
            "DeviceIndex",       "AdapterID",           "Description",
            "PhysicalAddress",   "AdapterType",         "DHCPEnabled",
            "DHCPServer",        "DNSServer",           "Gateway",
            "SubnetMask",        "IPAddress",           "OtherIPAddresses",
            "LeaseExpires",      "LeaseObtained",       "UsesWINS",
            "PrimaryWINSServer", "SecondaryWINSServer", "ARPProxy"};
        QCOMPARE(window->lvwInfo->rowCount(), captions.size());
        for (int row = 0; row < captions.size(); ++row)
            QCOMPARE(window->lvwInfo->item(row, 0)->text(), captions.at(row));
        // Loopback has index 1 in a namespace, so an adapter's index lies above it.
        QVERIFY(value(*window, "DeviceIndex").toInt() > 1);
        QCOMPARE(value(*window, "AdapterID"), QStringLiteral("dum0"));
        QCOMPARE(value(*window, "PhysicalAddress"), QStringLiteral("02:00:00:00:77:05"));
        QCOMPARE(value(*window, "AdapterType"), QStringLiteral("Ethernet"));
        QCOMPARE(value(*window, "DHCPEnabled"), QStringLiteral("TRUE"));
        QCOMPARE(value(*window, "DHCPServer"), QStringLiteral("10.77.0.1"));
        QCOMPARE(value(*window, "DNSServer"), QStringLiteral("10.77.0.53 10.77.0.54"));
        QCOMPARE(value(*window, "Gateway"), QStringLiteral("10.77.0.1"));
        QCOMPARE(value(*window, "SubnetMask"), QStringLiteral("255.255.255.0"));
        QCOMPARE(value(*window, "IPAddress"), QStringLiteral("10.77.0.5"));
        // Just the start is compared, as the kernel may add further addresses, such as an IPv6
        // link-local one.
        QVERIFY(value(*window, "OtherIPAddresses").startsWith(QStringLiteral("10.77.0.6")));
        QCOMPARE(value(*window, "LeaseExpires"), leaseTimeText(LeaseEnd));
        QCOMPARE(value(*window, "LeaseObtained"), leaseTimeText(LeaseEnd.addSecs(-3600)));
        QCOMPARE(value(*window, "UsesWINS"), QStringLiteral("FALSE"));
        QCOMPARE(value(*window, "ARPProxy"), QStringLiteral("TRUE"));

        // "Wert kopieren ..." copies the selected row's value with a line break
        window->lvwInfo->selectRow(captions.indexOf("IPAddress"));
        window->PUCopyValue->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("10.77.0.5\n"));

        // the values are read when shown: a renewed lease shows its new times
        writeFile(files.filePath(QStringLiteral("dhclient.leases")),
                  "lease {\n  interface \"dum0\";\n  option dhcp-lease-time 3600;\n"
                  "  option dhcp-server-identifier 10.77.0.1;\n  expire epoch 1797505200;\n}\n");
        // The same adapter is still selected, so the click is called directly to have it read
        // again; 1797505200 is LeaseEnd plus 3600.
        window->lbNICClick();
        QCOMPARE(value(*window, "LeaseExpires"), leaseTimeText(LeaseEnd.addSecs(3600)));

        // without NetworkManager the lease cannot be released here, and the window says why
        window->TBDHCPRelease->trigger();
        QTRY_COMPARE(prompter.shown.size(), 1);
        QCOMPARE(prompter.shown.first().caption, QStringLiteral("Fehler"));
        QVERIFY2(prompter.shown.first().text.contains(QStringLiteral("kein NetworkManager")),
                 qPrintable(prompter.shown.first().text));
        QCOMPARE(window->lvwInfo->rowCount(), captions.size());

        window->ButClose->click();
        QTRY_VERIFY(!window);
    }

    void onlyLoopbackShowsEmptyLists() {
        NetNamespace ns(QStringLiteral("qvn-ipinfo-lo-%1").arg(getpid()));
        if (!ns.problem().isEmpty())
            QSKIP(qPrintable(ns.problem()));
        QVERIFY(ns.ip({"link", "set", "lo", "up"}));
        QVERIFY2(ns.enter(), qPrintable(ns.problem()));
        TDFIpInfo window(std::make_unique<SystemAdapterSource>(system));
        // This window lives on the stack, so deleting itself on close would free it twice.
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.show();
        QCOMPARE(window.lbNIC->count(), 0);
        QCOMPARE(window.lvwInfo->rowCount(), 0);
        // With no adapter in the list both actions have nothing to act on, and neither may raise a
        // message.
        window.TBDHCPRenew->trigger();
        window.PUCopyValue->trigger();
        QCOMPARE(prompter.texts(), QStringList());
    }
};

QTEST_MAIN(TstIpInfo)
#include "tst_ipinfo.moc"

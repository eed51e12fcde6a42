/*
 * Feeds sample texts to the parsers behind the adapter data: dhclient leases, the kernel's route
 * table and the resolver's server list. The parsers take the text itself, so most cases need no
 * files and do not depend on the machine. Only the search through lease folders works on real
 * files, in temporary directories. The lease cases share one sample text, whose order of blocks
 * matters.
 */
#include "netinfo/DhcpLease.h"
#include "netinfo/SystemAdapterSource.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace qvn;

namespace {
// dhclient appends: the later lease of an interface is the newer one.
const QString Leases = QStringLiteral(R"(lease {
  interface "eth0";
  fixed-address 192.168.1.20;
  option subnet-mask 255.255.255.0;
  option dhcp-lease-time 3600;
  option dhcp-server-identifier 192.168.1.1;
  renew 4 2026/12/17 09:30:00;
  expire 4 2026/12/17 10:00:00;
}
lease {
  interface "wlan0";
  option dhcp-server-identifier 10.0.0.1;
  expire epoch 1797490000;
}
lease {
  interface "eth0";
  option dhcp-lease-time 7200;
  option dhcp-server-identifier 192.168.1.2;
  expire epoch 1797501600;
}
)");

// The text has no zone and is first read as local time; setTimeZone then keeps the clock reading
// and only changes the zone, so "10:00" stays 10:00 in UTC.
QDateTime utc(const QString& text) {
    QDateTime t = QDateTime::fromString(text, Qt::ISODate);
    t.setTimeZone(QTimeZone::utc());
    return t;
}
} // namespace

// The files the adapter data are read from, as the system writes them.
class TstAdapterSource : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dhclientLeases_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("interfaceName");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QDateTime>("obtained");
        QTest::addColumn<QDateTime>("expires");
        const QDateTime newest = QDateTime::fromSecsSinceEpoch(1797501600, Qt::UTC);
        // Both eth0 leases expire at the same moment, as 1797501600 is 2026-12-17 10:00 UTC, so
        // the later block must win. Its start is the expiry less the lease time: 7200 seconds
        // earlier, 08:00.
        QTest::newRow("newest of two")
            << Leases << "eth0" << true << "192.168.1.2" << newest.addSecs(-7200) << newest;
        // The start is only worked out from the lease time; without one it stays an invalid date
        // while server and expiry are still given.
        QTest::newRow("no lease time: no start")
            << Leases << "wlan0" << true << "10.0.0.1" << QDateTime()
            << QDateTime::fromSecsSinceEpoch(1797490000, Qt::UTC);
        // Searching from position 10 skips the first "lease {" and cuts the text before the
        // second, which leaves the block with the written date. 3600 seconds before 10:00 is
        // 09:00.
        QTest::newRow("date form")
            << Leases.left(Leases.indexOf(QLatin1String("lease {"), 10)) << "eth0" << true
            << "192.168.1.1" << utc("2026-12-17T09:00:00") << utc("2026-12-17T10:00:00");
        QTest::newRow("other interface")
            << Leases << "eth1" << false << "" << QDateTime() << QDateTime();
        QTest::newRow("name is matched whole")
            << Leases << "eth" << false << "" << QDateTime() << QDateTime();
        QTest::newRow("empty file") << ""
                                    << "eth0" << false << "" << QDateTime() << QDateTime();
        // The block is never closed and its date does not exist; it must give no lease rather than
        // half of one.
        QTest::newRow("broken block") << "lease { interface \"eth0\"; expire 4 2026/13/99 xx;"
                                      << "eth0" << false << "" << QDateTime() << QDateTime();
    }
    void dhclientLeases() {
        QFETCH(QString, text);
        QFETCH(QString, interfaceName);
        QFETCH(bool, found);
        const auto lease = parseDhclientLeases(text, interfaceName);
        QCOMPARE(lease.has_value(), found);
        // There is no lease to look into, and the optional must not be dereferenced.
        if (!found)
            return;
        QTEST(lease->server, "server");
        QTEST(lease->obtained, "obtained");
        QTEST(lease->expires, "expires");
    }

    // Lease files of several clients: the newest lease wins, an unreadable file is passed over.
    void leaseFolders() {
        QTemporaryDir a, b;
        QFile first(a.filePath(QStringLiteral("dhclient.eth0.leases")));
        QVERIFY(first.open(QIODevice::WriteOnly));
        first.write(Leases.toUtf8());
        first.close();
        QFile second(b.filePath(QStringLiteral("internal-x-eth0.lease")));
        QVERIFY(second.open(QIODevice::WriteOnly));
        // Expires at 1797509999, 8399 seconds after the newest eth0 lease in the first folder, so
        // it wins across folders.
        second.write("lease {\n interface \"eth0\";\n option dhcp-server-identifier 192.168.1.9;\n"
                     " expire epoch 1797509999;\n}\n");
        second.close();
        // A directory with a lease file's name cannot be read as a file, even by root, for whom
        // taking away permissions would change nothing.
        QDir(b.path()).mkdir(QStringLiteral("unreadable.leases"));
        const auto lease = findDhclientLease({a.path(), b.path(), QStringLiteral("/nonexistent")},
                                             QStringLiteral("eth0"));
        QVERIFY(lease);
        QCOMPARE(lease->server, QStringLiteral("192.168.1.9"));
        QVERIFY(!findDhclientLease({a.path()}, QStringLiteral("eth7")));
    }

    void defaultGateway_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("eth0");
        const QString head =
            QStringLiteral("Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric"
                           "\tMask\t\tMTU\tWindow\tIRTT\n");
        // Addresses are hex with the bytes reversed: 0101A8C0 is read from the end as C0 A8 01 01,
        // which is 192.168.1.1. A default route has destination and mask 0, and flags 0003 mean up
        // (1) and through a gateway (2).
        QTest::newRow("default route")
            << head + "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                      "eth0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
            << "192.168.1.1";
        QTest::newRow("only the subnet")
            << head + "eth0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF"
                      "\t0\t0\t0\n"
            << "";
        // The first line also has the lower metric, 100 against 200.
        QTest::newRow("first of two defaults")
            << head + "eth0\t00000000\t0100000A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                      "eth0\t00000000\t0200000A\t0003\t0\t0\t200\t00000000\t0\t0\t0\n"
            << "10.0.0.1";
        QTest::newRow("no gateway flag")
            << head + "eth0\t00000000\t00000000\t0001\t0\t0\t0\t00000000"
                      "\t0\t0\t0\n"
            << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void defaultGateway() {
        QFETCH(QString, table);
        // An interface without a gateway has no entry, and value() then gives an empty string.
        QTEST(defaultGateways(table).value(QStringLiteral("eth0")), "eth0");
    }

    // Blanks before the keyword and around the address are dropped, a "nameserver" without an
    // address adds nothing, and the servers keep the order of the file.
    void resolverServers() {
        QCOMPARE(
            nameServers(QStringLiteral("# generated\nsearch example.org\nnameserver 10.0.0.53\n"
                                       "  nameserver   2001:db8::53  \nnameserver\noptions "
                                       "edns0\n")),
            (QStringList{"10.0.0.53", "2001:db8::53"}));
        QCOMPARE(nameServers(QString()), QStringList());
    }
};

QTEST_GUILESS_MAIN(TstAdapterSource)
#include "tst_adaptersource.moc"

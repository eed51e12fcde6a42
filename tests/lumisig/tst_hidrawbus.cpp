// The machine's own HID layer (hidapi on hidraw, udev): what it lists, and a light that cannot
// be opened is said with its node and the reason.
#include "lumisig/HidrawBus.h"
#include "lumisig/LightDevices.h"

#include <QSignalSpy>
#include <QTest>
#include <cerrno>
#include <cstring>

using namespace lumisig;

class TstHidrawBus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listedDevicesHaveTheirNodes();
    void missingNodeCannotBeOpened();
    void withoutALightTheStatusIsOffline();
};

void TstHidrawBus::listedDevicesHaveTheirNodes() {
    HidrawBus bus;
    for (const HidDeviceInfo& d : bus.enumerate()) {
        QVERIFY2(d.path.startsWith(QStringLiteral("/dev/hidraw")), qPrintable(d.path));
        QVERIFY(d.outputReportLength == 0 || d.outputReportLength >= 2);
    }
}

void TstHidrawBus::missingNodeCannotBeOpened() {
    HidrawBus bus;
    HidDeviceInfo info;
    info.path = QStringLiteral("/dev/hidraw-fehlt");
    QString error;
    QVERIFY(!bus.open(info, error));
    QVERIFY2(error.startsWith(QStringLiteral("/dev/hidraw-fehlt kann nicht geöffnet werden")),
             qPrintable(error));
    QVERIFY2(error.endsWith(QString::fromLocal8Bit(std::strerror(ENOENT))), qPrintable(error));
    QVERIFY(bus.strings(info).isEmpty());
    QVERIFY(bus.languages(info).isEmpty());
}

// This machine has no light named "BUSYLIGHT" (a test machine has none).
void TstHidrawBus::withoutALightTheStatusIsOffline() {
    HidrawBus probe;
    for (const HidDeviceInfo& d : probe.enumerate())
        if (d.productName.compare(QStringLiteral("BUSYLIGHT"), Qt::CaseInsensitive) == 0)
            QSKIP("a light is plugged in");
    LightDevices devices(std::make_unique<HidrawBus>());
    QSignalSpy logged(&devices, &LightDevices::logged);
    QSignalSpy status(&devices, &LightDevices::statusChanged);
    devices.discover();
    QCOMPARE(status.size(), 1);
    QCOMPARE(status.first().first().toInt(), -1);
    QCOMPARE(devices.status(), -1);
    devices.write(keepAliveBlock());
    QCOMPARE(logged.last(), (QList<QVariant>{"OnWrite(Error)", "CurrentDevice = NULL"}));
}

QTEST_GUILESS_MAIN(TstHidrawBus)
#include "tst_hidrawbus.moc"

/*
 * Finds, opens and watches HID devices on Linux. Enumeration joins hidapi's data with report
 * lengths read from sysfs and remembers the result by node path. The udev monitor wakes the event
 * loop through a socket notifier; an arrival enumerates afresh, while a removal is described from
 * the remembered devices. An opened device uses two descriptors of the same node, one inside
 * hidapi for writing and one for reading input without blocking.
 */
#include "lumisig/HidrawBus.h"

#include "lumisig/ReportLengths.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <hidapi/hidapi.h>
#include <libudev.h>
#include <unistd.h>

namespace lumisig {

namespace {
// hidapi leaves a string null when the device does not provide it; that becomes an empty QString.
QString text(const wchar_t* w) {
    return w ? QString::fromWCharArray(w) : QString();
}

// Maps a node to its sysfs folder: /dev/hidraw3 gives /sys/class/hidraw/hidraw3.
QString sysfsOf(const QString& node) {
    return QStringLiteral("/sys/class/hidraw/") + QFileInfo(node).fileName();
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An opened light: hidapi writes; a second descriptor of the node delivers input reports to
// the event loop.
class HidrawDevice : public HidDevice {
public:
    // Takes over the hidapi handle; the destructor closes it.
    HidrawDevice(const HidDeviceInfo& info, hid_device* handle)
        : m_info(info)
        , m_handle(handle) {
        // If this second open fails, the device still works for writing but delivers no input
        // reports.
        m_readFd = ::open(info.path.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (m_readFd >= 0) {
            m_reader = new QSocketNotifier(m_readFd, QSocketNotifier::Read, this);
            connect(m_reader, &QSocketNotifier::activated, this, [this] { readReport(); });
        }
    }
    ~HidrawDevice() override {
        // The notifier goes before its descriptor is closed, so it never watches a closed or
        // reused descriptor number.
        delete m_reader;
        if (m_readFd >= 0)
            ::close(m_readFd);
        hid_close(m_handle);
    }
    const HidDeviceInfo& info() const override { return m_info; }
    QString errorText() const override { return m_error; }

    bool write(const QByteArray& report, int length) override {
        // Brings the report to exactly the requested length: with length 4, two bytes gain two
        // zeros and six bytes lose the last two.
        const QByteArray bytes = report.leftJustified(length, '\0', true);
        if (hid_write(m_handle, reinterpret_cast<const unsigned char*>(bytes.constData()),
                      size_t(bytes.size())) < 0) {
            m_error = text(hid_error(m_handle));
            return false;
        }
        return true;
    }

private:
    void readReport() {
        char buffer[256];
        const ssize_t n = ::read(m_readFd, buffer, sizeof buffer);
        if (n > 0) {
            // One read takes one report. If more are waiting, the descriptor stays readable and
            // the notifier fires again.
            Q_EMIT dataReceived(0, QByteArray(buffer, int(n)));
        } else if (n < 0 && errno != EAGAIN) {
            // A lost device keeps its descriptor ready, so without this the notifier would fire
            // and fail without end.
            m_reader->setEnabled(false);
            Q_EMIT readFailed(QString::fromLocal8Bit(std::strerror(errno)));
        }
    }

    HidDeviceInfo m_info;
    hid_device* m_handle;
    int m_readFd = -1;
    QSocketNotifier* m_reader = nullptr;
    QString m_error;
};
} // namespace

HidrawBus::HidrawBus(QObject* parent)
    : HidBus(parent) {
    hid_init();
    m_udev = udev_new();
    // Each failure from here on leaves the bus without notifications, but enumerating and opening
    // do not depend on the monitor.
    if (m_udev)
        m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    if (!m_monitor)
        return;
    udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "hidraw", nullptr);
    if (udev_monitor_enable_receiving(m_monitor) < 0)
        return;
    m_notifier = new QSocketNotifier(udev_monitor_get_fd(m_monitor), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &HidrawBus::monitorReady);
}

HidrawBus::~HidrawBus() {
    // The notifier watches the monitor's descriptor, so it must go before the monitor. The monitor
    // in turn is released before the udev context.
    delete m_notifier;
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
}

void HidrawBus::monitorReady() {
    udev_device* dev = udev_monitor_receive_device(m_monitor);
    if (!dev)
        return;
    const QString action = QString::fromLatin1(udev_device_get_action(dev));
    const char* node = udev_device_get_devnode(dev);
    // Copied here because the node string belongs to the udev device, which is released next.
    const QString path = node ? QString::fromLocal8Bit(node) : QString();
    udev_device_unref(dev);
    if (action == QLatin1String("add")) {
        // The event only gives the node. Enumerating supplies names, IDs and report lengths, and
        // also puts the new device into m_known for its later removal.
        const QList<HidDeviceInfo> devices = enumerate();
        const auto it = std::find_if(devices.begin(), devices.end(),
                                     [&](const HidDeviceInfo& d) { return d.path == path; });
        if (it == devices.end())
            Q_EMIT createError(QStringLiteral("Gerät %1 nicht lesbar").arg(path));
        else
            Q_EMIT arrived(*it);
        Q_EMIT changed();
    } else if (action == QLatin1String("remove")) {
        // The device can no longer be queried, so it is described from the last enumeration. This
        // must happen before changed(), whose receivers may enumerate and so rebuild m_known. An
        // unknown node yields an entry with only its path.
        HidDeviceInfo gone = m_known.value(path);
        gone.path = path;
        Q_EMIT removed(gone);
        Q_EMIT changed();
    }
}

QList<HidDeviceInfo> HidrawBus::enumerate() {
    QList<HidDeviceInfo> devices;
    // Zero for vendor and product matches every device. The list belongs to hidapi, so its strings
    // are copied before it is freed below.
    hid_device_info* all = hid_enumerate(0, 0);
    for (hid_device_info* d = all; d; d = d->next) {
        HidDeviceInfo info;
        info.path = QString::fromLocal8Bit(d->path);
        info.productName = text(d->product_string);
        info.vendorName = text(d->manufacturer_string);
        info.serialNumber = text(d->serial_number);
        info.vendorId = d->vendor_id;
        info.productId = d->product_id;
        info.version = d->release_number;
        const ReportLengths lengths = reportLengths(
            readFile(sysfsOf(info.path) + QStringLiteral("/device/report_descriptor")));
        info.inputReportLength = lengths.input;
        info.outputReportLength = lengths.output;
        info.featureReportLength = lengths.feature;
        devices << info;
    }
    hid_free_enumeration(all);
    // Rebuilt from scratch, so devices that have gone do not linger in it.
    m_known.clear();
    for (const HidDeviceInfo& info : devices)
        m_known.insert(info.path, info);
    return devices;
}

std::unique_ptr<HidDevice> HidrawBus::open(const HidDeviceInfo& info, QString& error) {
    // Cleared first, so that a value left by an earlier call is not taken for the reason of this
    // failure.
    errno = 0;
    hid_device* handle = hid_open_path(info.path.toLocal8Bit().constData());
    if (!handle) {
        // Saved at once, because the calls that build the message can change errno. If it is still
        // 0, hidapi's own error text is used instead.
        const int why = errno;
        error = QStringLiteral("%1 kann nicht geöffnet werden: %2")
                    .arg(info.path, why ? QString::fromLocal8Bit(std::strerror(why))
                                        : text(hid_error(nullptr)));
        if (why == EACCES)
            error += QStringLiteral(" (ist die udev-Regel 70-lumisig.rules installiert?)");
        return nullptr;
    }
    return std::make_unique<HidrawDevice>(info, handle);
}

// The USB device descriptor names the indices of the maker, product and serial strings;
// the kernel shows those three strings.
QMap<int, QString> HidrawBus::strings(const HidDeviceInfo& info) {
    QMap<int, QString> result;
    if (!m_udev)
        return result;
    udev_device* raw = udev_device_new_from_subsystem_sysname(
        m_udev, "hidraw", QFileInfo(info.path).fileName().toLatin1());
    if (!raw)
        return result;
    // The USB parent is owned by the hidraw device object and is released with it, so only raw is
    // unreferenced. A device without a USB parent yields an empty map.
    if (udev_device* usb =
            udev_device_get_parent_with_subsystem_devtype(raw, "usb", "usb_device")) {
        const QString dir = QString::fromLocal8Bit(udev_device_get_syspath(usb));
        const QByteArray descriptor = readFile(dir + QStringLiteral("/descriptors"));
        const char* names[] = {"manufacturer", "product", "serial"};
        // A USB device descriptor is 18 bytes long and holds the three string indices in bytes 14
        // to 16. With 1, 2, 0 there, the maker is stored under 1 and the product under 2; the
        // serial is left out, as index 0 means no string.
        for (int i = 0; i < 3 && descriptor.size() >= 18; ++i) {
            const int index = quint8(descriptor[14 + i]);
            const QString value =
                QString::fromUtf8(readFile(dir + QLatin1Char('/') + QLatin1String(names[i])))
                    .trimmed();
            if (index > 0 && !value.isEmpty())
                result.insert(index, value);
        }
    }
    udev_device_unref(raw);
    return result;
}

// hidraw offers no language list of the device.
QStringList HidrawBus::languages(const HidDeviceInfo&) {
    return {};
}

} // namespace lumisig

/*
 * Treats the device files of one folder as plugged-in HID devices. The watcher triggers
 * folderChanged(), which compares the folder with m_known and signals the differences, while
 * enumerate(), strings() and languages() read the files afresh on each call. The file path
 * identifies a device: it is the key in m_known and travels in HidDeviceInfo::path. A device
 * handed out by open() logs its reports beside its file.
 */
#include "lumisig/SimulatedHidBus.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace lumisig {

namespace {
const QString DeviceSuffix = QStringLiteral(".device");

quint16 hexValue(const QSettings& s, const char* key) {
    // A missing or unreadable number gives 0; a longer one keeps its low 16 bits.
    return static_cast<quint16>(s.value(QLatin1String(key)).toString().toUInt(nullptr, 16));
}

HidDeviceInfo readDevice(const QString& path) {
    QSettings s(path, QSettings::IniFormat);
    s.beginGroup(QStringLiteral("Device"));
    HidDeviceInfo info;
    info.path = path;
    info.productName = s.value(QStringLiteral("Product")).toString();
    info.vendorName = s.value(QStringLiteral("Vendor")).toString();
    info.serialNumber = s.value(QStringLiteral("Serial")).toString();
    info.vendorId = hexValue(s, "VendorId");
    info.productId = hexValue(s, "ProductId");
    info.version = hexValue(s, "Version");
    info.inputReportLength = s.value(QStringLiteral("InputLength")).toInt();
    info.outputReportLength = s.value(QStringLiteral("OutputLength")).toInt();
    info.featureReportLength = s.value(QStringLiteral("FeatureLength")).toInt();
    return info;
}

QString writesFile(const HidDeviceInfo& info) {
    QString path = info.path;
    // "lamp.device" becomes "lamp.writes", which deviceFiles() does not match, so a log never
    // counts as a device.
    path.chop(DeviceSuffix.size());
    return path + QStringLiteral(".writes");
}

class SimulatedDevice : public HidDevice {
public:
    explicit SimulatedDevice(const HidDeviceInfo& info)
        : m_info(info) {}
    const HidDeviceInfo& info() const override { return m_info; }
    // Describes the last failed write; a later success does not clear it.
    QString errorText() const override { return m_error; }

    bool write(const QByteArray& report, int length) override {
        // The object can outlive its file. Checking on each write makes removing the file act like
        // unplugging an opened device.
        if (!QFile::exists(m_info.path)) {
            m_error = QStringLiteral("Das Gerät ist nicht mehr angeschlossen.");
            return false;
        }
        QFile log(writesFile(m_info));
        if (!log.open(QIODevice::Append | QIODevice::Text)) {
            m_error = log.errorString();
            return false;
        }
        // Pads with zeros or cuts to exactly `length` bytes: three bytes with length 5 gain two
        // zero bytes.
        const QByteArray bytes = report.leftJustified(length, '\0', true);
        log.write(bytes.toHex(' ') + '\n');
        return true;
    }

private:
    HidDeviceInfo m_info;
    QString m_error;
};
} // namespace

SimulatedHidBus::SimulatedHidBus(const QString& folder, QObject* parent)
    : HidBus(parent)
    , m_folder(folder) {
    // The folder must exist by now, or the watcher has nothing to watch. Devices already present
    // are entered without a signal, so callers learn of them through enumerate().
    m_watcher.addPath(folder);
    for (const QString& file : deviceFiles())
        m_known.insert(file, readDevice(file));
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this,
            &SimulatedHidBus::folderChanged);
}

QSet<QString> SimulatedHidBus::deviceFiles() const {
    QSet<QString> files;
    const QDir dir(m_folder);
    for (const QString& name : dir.entryList({QLatin1Char('*') + DeviceSuffix}, QDir::Files))
        files.insert(dir.filePath(name));
    return files;
}

void SimulatedHidBus::folderChanged() {
    const QSet<QString> now = deviceFiles();
    bool change = false;
    // keys() returns a copy, so entries can be taken out inside the loop. m_known is updated
    // before each signal, and a renamed file shows as a removal followed by an arrival.
    for (const QString& file : m_known.keys()) {
        if (!now.contains(file)) {
            Q_EMIT removed(m_known.take(file));
            change = true;
        }
    }
    for (const QString& file : now) {
        if (!m_known.contains(file)) {
            m_known.insert(file, readDevice(file));
            Q_EMIT arrived(m_known.value(file));
            change = true;
        }
    }
    // Sent once per pass, however many devices came or went, and not at all when only a log file
    // was created.
    if (change)
        Q_EMIT changed();
}

QList<HidDeviceInfo> SimulatedHidBus::enumerate() {
    // A QSet has no fixed order, so sorting is what makes the device order repeatable.
    QStringList files = deviceFiles().values();
    files.sort();
    QList<HidDeviceInfo> devices;
    for (const QString& file : files)
        devices << readDevice(file);
    return devices;
}

std::unique_ptr<HidDevice> SimulatedHidBus::open(const HidDeviceInfo& info, QString& error) {
    QSettings s(info.path, QSettings::IniFormat);
    if (!QFile::exists(info.path)) {
        error = QStringLiteral("Das Gerät ist nicht mehr angeschlossen.");
        return nullptr;
    }
    if (!s.value(QStringLiteral("Device/Usable"), true).toBool()) {
        error = QStringLiteral("Keine Berechtigung zum Schreiben auf das Gerät.");
        return nullptr;
    }
    return std::make_unique<SimulatedDevice>(info);
}

QMap<int, QString> SimulatedHidBus::strings(const HidDeviceInfo& info) {
    QSettings s(info.path, QSettings::IniFormat);
    s.beginGroup(QStringLiteral("Strings"));
    QMap<int, QString> result;
    for (const QString& key : s.childKeys())
        result.insert(key.toInt(), s.value(key).toString());
    return result;
}

QStringList SimulatedHidBus::languages(const HidDeviceInfo& info) {
    QSettings s(info.path, QSettings::IniFormat);
    // QSettings splits a comma-separated INI value into a list; a single value gives a list of
    // one.
    return s.value(QStringLiteral("Device/Languages")).toStringList();
}

} // namespace lumisig

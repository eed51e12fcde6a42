#pragma once

#include "lumisig/HidBus.h"

#include <QFileSystemWatcher>
#include <QSet>

namespace lumisig {

// HID devices simulated in a folder, for trying the light without one and for tests. Each
// "<name>.device" file (INI, group [Device]: Product, Vendor, Serial, VendorId, ProductId,
// Version in hex, InputLength, OutputLength, FeatureLength, Usable; group [Strings]: index =
// text; Languages) is a plugged-in device, in the order of the file names; creating or
// removing the file plugs it in or out. Every write to a device is appended to
// "<name>.writes" as one line of lower-case hex bytes.
class SimulatedHidBus : public HidBus {
    Q_OBJECT
public:
    explicit SimulatedHidBus(const QString& folder, QObject* parent = nullptr);

    QList<HidDeviceInfo> enumerate() override;
    std::unique_ptr<HidDevice> open(const HidDeviceInfo& info, QString& error) override;
    QMap<int, QString> strings(const HidDeviceInfo& info) override;
    QStringList languages(const HidDeviceInfo& info) override;

private:
    void folderChanged();
    QSet<QString> deviceFiles() const;

    QString m_folder;
    QFileSystemWatcher m_watcher;
    QMap<QString, HidDeviceInfo> m_known;
};

} // namespace lumisig

#pragma once

#include "lumisig/HidBus.h"

#include <QMap>

class QSocketNotifier;
struct udev;
struct udev_monitor;

namespace lumisig {

// The machine's HID devices through hidapi on hidraw; a udev monitor reports arrival and
// removal as they happen. Report lengths come from the device's report descriptor, strings
// from its USB descriptors.
class HidrawBus : public HidBus {
    Q_OBJECT
public:
    explicit HidrawBus(QObject* parent = nullptr);
    ~HidrawBus() override;

    QList<HidDeviceInfo> enumerate() override;
    std::unique_ptr<HidDevice> open(const HidDeviceInfo& info, QString& error) override;
    QMap<int, QString> strings(const HidDeviceInfo& info) override;
    QStringList languages(const HidDeviceInfo& info) override;

private:
    void monitorReady();

    ::udev* m_udev = nullptr;
    ::udev_monitor* m_monitor = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    // The devices of the last enumeration by node: a removed one is described with them.
    QMap<QString, HidDeviceInfo> m_known;
};

} // namespace lumisig

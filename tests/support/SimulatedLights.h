#pragma once

#include <QByteArray>
#include <QList>
#include <QTemporaryDir>

namespace qvn::test {

// HID devices simulated in a folder that Lumisig reads when LUMISIG_SIMULATED_HID names it
// (set while this object lives): plugging in and out, and the bytes written to each device.
class SimulatedLights {
public:
    SimulatedLights();
    ~SimulatedLights();

    struct Device {
        QString product = QStringLiteral("BUSYLIGHT");
        quint16 vendorId = 0x27bb;
        quint16 productId = 0x3bca;
        int outputLength = 65;
        bool usable = true;
        QString serial = QStringLiteral("4711");
    };
    // Plugs in the device as `name` (devices are listed in the order of their names).
    void plugIn(const QString& name, const Device& device);
    void plugIn(const QString& name) { plugIn(name, Device{}); }
    void unplug(const QString& name);
    // Every write to the device, oldest first.
    QList<QByteArray> writes(const QString& name) const;
    void clearWrites(const QString& name);
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

} // namespace qvn::test

#pragma once

#include "lumisig/HidBus.h"
#include "lumisig/LightProtocol.h"

#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace lumisig {

// The device list and the light in use: discovery when the bus reports a change, the choice of
// the first device named "BUSYLIGHT", its activation, and the writes of output blocks. Every
// step is logged.
class LightDevices : public QObject {
    Q_OBJECT
public:
    explicit LightDevices(std::unique_ptr<HidBus> bus, QObject* parent = nullptr);
    ~LightDevices() override;

    // Gives every device back, reads the list again, selects and activates the light.
    void discover();
    // "Select BL": selects the first entry named "BUSYLIGHT" (any letter case) and reports its
    // position, or -1. False when no entry is a light.
    bool select();
    // "Activate BL": the selected entry's device becomes the current device, if it can be used.
    void activate();
    void deactivate();
    // The user chose an entry of the list (-1: none).
    void setSelected(int row);

    // Writes the block with report ID 0x00 to the current device, or logs that there is none.
    void write(const Block& block);
    // The last profile block written: written again when a light is activated again.
    void setPlaying(const std::optional<Block>& block) { m_playing = block; }

    QStringList entries() const;
    int selected() const { return m_selected; }
    bool activated() const { return m_current != nullptr; }
    // The status the library reports: the light's position once it is activated, else -1.
    int status() const;
    HidBus& bus() { return *m_bus; }
    const HidDeviceInfo& info(int row) const { return m_entries.at(row).info; }

Q_SIGNALS:
    void logged(const QString& event, const QString& detail);
    void statusChanged(int status);
    // The list, the selection or the activation changed: the device page shows it again.
    void listChanged();

private:
    struct Entry {
        QString text;
        HidDeviceInfo info;
    };
    void enumerateDevices();
    void deviceRemoved(const HidDeviceInfo& info);

    std::unique_ptr<HidBus> m_bus;
    std::vector<Entry> m_entries;
    int m_selected = -1;
    std::unique_ptr<HidDevice> m_current;
    std::optional<Block> m_playing;
};

} // namespace lumisig

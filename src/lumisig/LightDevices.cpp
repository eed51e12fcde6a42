/*
 * Keeps the list of HID devices the bus reports, the chosen entry and the one device held open,
 * and sends output blocks to that device. A change on the bus runs discover(), which closes the
 * device, reads the list again, then selects and activates a light; the same steps can also be
 * called one by one. activate() opens the entry m_selected points to, so a selection has to come
 * first. Results leave as signals for the log, the status and the list display.
 */
#include "lumisig/LightDevices.h"

namespace lumisig {

namespace {
const QString LightName = QStringLiteral("BUSYLIGHT");

QByteArray bytesOf(const std::array<std::uint8_t, WriteBufferBytes>& buffer) {
    // The constructor copies the 65 bytes, so the result stays valid after the temporary array it
    // is made from is gone.
    return QByteArray(reinterpret_cast<const char*>(buffer.data()), int(buffer.size()));
}
} // namespace

LightDevices::LightDevices(std::unique_ptr<HidBus> bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus)) {
    connect(m_bus.get(), &HidBus::changed, this, &LightDevices::discover);
    connect(m_bus.get(), &HidBus::arrived, this, [this](const HidDeviceInfo& info) {
        Q_EMIT logged(QStringLiteral("OnArrival"), deviceDescription(info));
    });
    connect(m_bus.get(), &HidBus::removed, this, &LightDevices::deviceRemoved);
    connect(m_bus.get(), &HidBus::createError, this,
            [this](const QString& text) { Q_EMIT logged(QStringLiteral("OnCreateError"), text); });
}

// Members go in reverse order of declaration, so the open device is destroyed before the bus that
// made it.
LightDevices::~LightDevices() = default;

void LightDevices::deviceRemoved(const HidDeviceInfo& info) {
    Q_EMIT logged(QStringLiteral("OnRemoval"), deviceDescription(info));
    if (m_current && m_current->info().path == info.path)
        Q_EMIT logged(QStringLiteral("OnUnplug"), deviceDescription(info));
}

// The udev monitor reports a device once its node is ready, so no pause is needed between
// the steps.
void LightDevices::discover() {
    Q_EMIT logged(QStringLiteral("OnChange"), QStringLiteral("Begin"));
    // Must run before the list is emptied: it emits listChanged, and a listener then reads entries
    // and selection, which still have to match.
    deactivate();
    m_entries.clear();
    m_selected = -1;
    enumerateDevices();
    Q_EMIT logged(QStringLiteral("OnChange"), QStringLiteral("End"));
    select();
    activate();
}

void LightDevices::enumerateDevices() {
    for (const HidDeviceInfo& info : m_bus->enumerate()) {
        Q_EMIT logged(QStringLiteral("OnEnumerate"), QStringLiteral("Begin"));
        Entry entry{info.productName, info};
        if (!info.productName.isEmpty()) {
            Q_EMIT logged(QStringLiteral("Name"), info.productName);
            // The entry is not in the list yet, so the size is the position it is about to get:
            // with two entries listed, the light logs 2.
            if (info.productName == LightName)
                Q_EMIT logged(QStringLiteral("Index of BUSYLIGHT"),
                              QString::number(m_entries.size()));
        } else {
            Q_EMIT logged(QStringLiteral("Device"), deviceIds(info));
            entry.text = QStringLiteral("Device ") + deviceIds(info);
        }
        m_entries.push_back(entry);
        Q_EMIT logged(QStringLiteral("OnEnumerate"), QStringLiteral("End"));
    }
    Q_EMIT listChanged();
}

bool LightDevices::select() {
    Q_EMIT logged(QStringLiteral("ButSelect"), QStringLiteral("Begin"));
    int found = -1;
    // Stops at the first match: "Keyboard", "BusyLight", "BUSYLIGHT" gives 1. Without a match the
    // earlier selection stays.
    for (int i = 0; i < int(m_entries.size()) && found < 0; ++i) {
        if (m_entries[i].text.compare(LightName, Qt::CaseInsensitive) == 0)
            found = i;
    }
    Q_EMIT statusChanged(found);
    if (found >= 0)
        setSelected(found);
    Q_EMIT logged(QStringLiteral("ButSelect"), QStringLiteral("End"));
    return found >= 0;
}

void LightDevices::setSelected(int row) {
    // Keeps m_selected a valid index or -1, which activate() relies on: with three entries, 2 is
    // kept and 3 becomes -1.
    m_selected = row >= 0 && row < int(m_entries.size()) ? row : -1;
    Q_EMIT listChanged();
}

// A light that cannot be opened (no access right, gone again) is not reported as online;
// after a removal the light found again gets the profile that was playing.
void LightDevices::activate() {
    Q_EMIT logged(QStringLiteral("ButActivate"), QStringLiteral("Begin"));
    // Released first, since the assignment below would open the new device while the old one was
    // still held.
    m_current.reset();
    if (m_selected >= 0) {
        QString error;
        m_current = m_bus->open(m_entries[m_selected].info, error);
        if (!m_current) {
            Q_EMIT logged(QStringLiteral("ButActivate"), error);
            Q_EMIT statusChanged(-1);
        } else {
            // Both connections end when the device is destroyed, so activating again does not log
            // twice. ID 5 with bytes 01 FF is logged as "R 05 01 ff".
            connect(m_current.get(), &HidDevice::dataReceived, this,
                    [this](quint8 id, const QByteArray& data) {
                        Q_EMIT logged(QStringLiteral("OnData"),
                                      QStringLiteral("R %1 ").arg(id, 2, 16, QLatin1Char('0')) +
                                          QString::fromLatin1(data.toHex(' ')));
                    });
            connect(m_current.get(), &HidDevice::readFailed, this, [this](const QString& text) {
                Q_EMIT logged(QStringLiteral("OnDataError"), text);
            });
            if (m_playing)
                write(*m_playing);
        }
    }
    Q_EMIT listChanged();
    Q_EMIT logged(QStringLiteral("ButActivate"), QStringLiteral("End"));
}

void LightDevices::deactivate() {
    m_current.reset();
    Q_EMIT listChanged();
}

void LightDevices::write(const Block& block) {
    if (!m_current) {
        Q_EMIT logged(QStringLiteral("OnWrite(Error)"), QStringLiteral("CurrentDevice = NULL"));
        return;
    }
    const QByteArray buffer = bytesOf(writeBuffer(block));
    const int length = m_current->info().outputReportLength;
    if (!m_current->write(buffer, length)) {
        Q_EMIT logged(QStringLiteral("OnWrite(Error)"), m_current->errorText());
        return;
    }
    // Fits the logged copy to the report length: 65 leaves it as it is, 33 shows the first 33
    // bytes, 70 adds five 00.
    const QByteArray sent = buffer.leftJustified(length, '\0', true);
    QString text = QStringLiteral("W %1 ").arg(quint8(sent.at(0)), 2, 16, QLatin1Char('0'));
    for (int i = 1; i < sent.size(); ++i)
        text += QStringLiteral("%1 ").arg(quint8(sent.at(i)), 2, 16, QLatin1Char('0'));
    Q_EMIT logged(QStringLiteral("OnWrite"), text);
}

QStringList LightDevices::entries() const {
    QStringList texts;
    for (const Entry& e : m_entries)
        texts << e.text;
    return texts;
}

int LightDevices::status() const {
    return m_current ? m_selected : -1;
}

} // namespace lumisig

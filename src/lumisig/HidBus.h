#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace lumisig {

// What the HID layer tells of one device.
struct HidDeviceInfo {
    QString path; // how the bus finds the device again (a hidraw node, a file)
    QString productName;
    QString vendorName;
    QString serialNumber;
    quint16 vendorId = 0;
    quint16 productId = 0;
    quint16 version = 0;
    // Report lengths including the report ID byte, as the light's capabilities give them.
    int inputReportLength = 0;
    int outputReportLength = 0;
    int featureReportLength = 0;
};

// "VID=%.4x PID=%.4x".
QString deviceIds(const HidDeviceInfo& info);
// "Device VID=%.4x PID=%.4x" plus " (Serial=%s)".
QString deviceDescription(const HidDeviceInfo& info);

// An opened device.
class HidDevice : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual const HidDeviceInfo& info() const = 0;
    // Writes `length` bytes of `report` (the report ID first; cut or padded with zeros);
    // false with errorText() when the device refused.
    virtual bool write(const QByteArray& report, int length) = 0;
    virtual QString errorText() const = 0;

Q_SIGNALS:
    // An input report arrived (report ID, data bytes).
    void dataReceived(quint8 reportId, const QByteArray& data);
    void readFailed(const QString& systemText);
};

// The HID devices of the machine: enumeration, opening, and the notifications of arrival and
// removal. Every notification arrives from the event loop.
class HidBus : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QList<HidDeviceInfo> enumerate() = 0;
    // Opens the device; nullptr with `error` set when it cannot be used.
    virtual std::unique_ptr<HidDevice> open(const HidDeviceInfo& info, QString& error) = 0;
    // The device's non-empty strings by index, and its language IDs as text.
    virtual QMap<int, QString> strings(const HidDeviceInfo& info) = 0;
    virtual QStringList languages(const HidDeviceInfo& info) = 0;

    // The bus of this process: the simulated one when LUMISIG_SIMULATED_HID names a folder,
    // else hidraw with the udev monitor.
    static std::unique_ptr<HidBus> create(QObject* parent = nullptr);

Q_SIGNALS:
    // Some device came or went; the device list is to be read again.
    void changed();
    void arrived(const HidDeviceInfo& info);
    void removed(const HidDeviceInfo& info);
    // A device could not be made from a notification.
    void createError(const QString& text);
};

} // namespace lumisig

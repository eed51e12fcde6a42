/*
 * Stands in for HID devices through files in one temporary folder. The constructor publishes that
 * folder in the environment, plugIn and unplug create and delete a device description, and writes
 * decodes what was logged for the same name. The folder goes away with the object, so it must
 * outlive the code that reads it.
 */
#include "SimulatedLights.h"

#include <QFile>
#include <QSaveFile>

namespace qvn::test {

SimulatedLights::SimulatedLights() {
    qputenv("LUMISIG_SIMULATED_HID", m_dir.path().toLocal8Bit());
}

SimulatedLights::~SimulatedLights() {
    qunsetenv("LUMISIG_SIMULATED_HID");
}

void SimulatedLights::plugIn(const QString& name, const Device& d) {
    // QSaveFile puts the file in place on commit, so a reader of the folder meets no half-written
    // description.
    QSaveFile file(m_dir.filePath(name + QStringLiteral(".device")));
    file.open(QIODevice::WriteOnly);
    // Both ids are written as bare hexadecimal: 0x27bb becomes 27bb.
    const QString text = QStringLiteral("[Device]\nProduct=%1\nVendor=Holmbrek Licht\nSerial=%2\n"
                                        "VendorId=%3\nProductId=%4\nVersion=0100\nInputLength=65\n"
                                        "OutputLength=%5\nFeatureLength=0\nUsable=%6\n"
                                        "Languages=0x0409\n[Strings]\n1=Holmbrek Licht\n2=%1\n")
                             .arg(d.product, d.serial, QString::number(d.vendorId, 16),
                                  QString::number(d.productId, 16))
                             .arg(d.outputLength)
                             .arg(d.usable ? "true" : "false");
    file.write(text.toUtf8());
    file.commit();
}

void SimulatedLights::unplug(const QString& name) {
    QFile::remove(m_dir.filePath(name + QStringLiteral(".device")));
}

QList<QByteArray> SimulatedLights::writes(const QString& name) const {
    QFile file(m_dir.filePath(name + QStringLiteral(".writes")));
    QList<QByteArray> result;
    if (!file.open(QIODevice::ReadOnly))
        return result;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // The split leaves an empty piece after the final newline, which is no write.
        if (!line.isEmpty())
            result << QByteArray::fromHex(line);
    }
    return result;
}

void SimulatedLights::clearWrites(const QString& name) {
    QFile::remove(m_dir.filePath(name + QStringLiteral(".writes")));
}

} // namespace qvn::test

// The editor's device page, the writes to the light and the log window.
#include "lumisig/TDFBusyLight.h"

#include "lumisig/ErrorBox.h"
#include "lumisig/LightDevices.h"
#include "lumisig/TDFBuLiChk.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <stdexcept>

namespace lumisig {

namespace {
// Pads to four digits: 0x4D gives "004D".
QString hex4(quint16 value) {
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

// Lengths are not padded: 65 gives "0x41". Only the digits are put in upper case, so the x stays
// small.
QString lengthText(int length) {
    return QStringLiteral("0x") + QString::number(length, 16).toUpper();
}
} // namespace

void TDFBusyLight::connectDevices() {
    connect(m_devices, &LightDevices::logged, this, &TDFBusyLight::log);
    connect(m_devices, &LightDevices::statusChanged, this, &TDFBusyLight::statusReported);
    connect(m_devices, &LightDevices::listChanged, this, &TDFBusyLight::showDeviceList);
    connect(ButSelectBL, &QPushButton::clicked, this,
            [this] { guardedStep([this] { selectLight(); }); });
    connect(ButActivateBL, &QPushButton::clicked, this,
            [this] { guardedStep([this] { ButActivateBLClick(); }); });
    // Reacts to rows the user picks: showDeviceList() blocks the list's signals while it sets the
    // row itself. The comparison saves another listChanged for a row that is already selected.
    connect(DevListBox, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row != m_devices->selected())
            m_devices->setSelected(row);
        guardedStep([this] { DevListBoxClick(); });
    });
}

void TDFBusyLight::showDeviceList() {
    // Without the block, filling the list and setting its row would run the currentRowChanged
    // handler, which would change the selection in m_devices.
    const QSignalBlocker block(DevListBox);
    // Refills the list only when a text differs, not for a mere change of selection or activation.
    // The lambda runs only when both counts are equal, so at(i) stays in range.
    if (DevListBox->count() != m_devices->entries().size() || [&] {
            for (int i = 0; i < DevListBox->count(); ++i)
                if (DevListBox->item(i)->text() != m_devices->entries().at(i))
                    return true;
            return false;
        }()) {
        DevListBox->clear();
        DevListBox->addItems(m_devices->entries());
    }
    DevListBox->setCurrentRow(m_devices->selected());
    // setChecked() does not emit clicked, so showing the state here does not activate or
    // deactivate anything.
    ButActivateBL->setChecked(m_devices->activated());
    DevListBoxClick();
}

void TDFBusyLight::selectLight() {
    if (!m_devices->select())
        showWarning(QStringLiteral("Keine BusyLight gefunden: in der Liste der Geräte steht kein "
                                   "Licht namens \"BUSYLIGHT\". Bitte das Licht anschließen."));
}

void TDFBusyLight::ButActivateBLClick() {
    // A click has already toggled the button, so unchecked means that the user wants the device
    // released.
    if (!ButActivateBL->isChecked()) {
        m_devices->deactivate();
        return;
    }
    if (m_devices->selected() < 0) {
        ButActivateBL->setChecked(false);
        showWarning(QStringLiteral("Kein Gerät ausgewählt: bitte zuerst \"Select BL\" drücken "
                                   "oder ein Gerät in der Liste wählen."));
        return;
    }
    // Ends with listChanged, so showDeviceList() lets the button up again when the device could
    // not be opened.
    m_devices->activate();
}

void TDFBusyLight::DevListBoxClick() {
    // Cleared before the row is checked, so that without a selection no details of an earlier
    // device stay.
    for (QLabel* label : {LabVendorName, LabProductName, LabSerialNo, LabVid, LabPid, LabVersion,
                          LabInputLength, LabOutputLength, LabFeatureLength})
        label->clear();
    ListStrings->clear();
    ListLanguages->clear();
    const int row = m_devices->selected();
    if (row < 0)
        return;
    const HidDeviceInfo& info = m_devices->info(row);
    LabVendorName->setText(info.vendorName);
    LabProductName->setText(info.productName);
    LabSerialNo->setText(info.serialNumber);
    LabVid->setText(hex4(info.vendorId));
    LabPid->setText(hex4(info.productId));
    LabVersion->setText(hex4(info.version));
    LabInputLength->setText(lengthText(info.inputReportLength));
    LabOutputLength->setText(lengthText(info.outputReportLength));
    LabFeatureLength->setText(lengthText(info.featureReportLength));
    const QMap<int, QString> strings = m_devices->bus().strings(info);
    for (auto it = strings.begin(); it != strings.end(); ++it) {
        // The index is padded to three places: 3 is shown as "  3) " and 12 as " 12) ", each
        // followed by the text.
        if (it.key() >= 1 && it.key() <= 255 && !it.value().isEmpty())
            ListStrings->addItem(QString::asprintf("%3d) ", it.key()) + it.value());
    }
    ListLanguages->addItems(m_devices->bus().languages(info));
}

// The log window opens beside the dialog, 2 pixels to its right.
void TDFBusyLight::CBDebugBusyLightClick() {
    if (!CBDebugBusyLight->isChecked()) {
        if (m_log)
            m_log->close();
        return;
    }
    if (!m_log) {
        m_log = new TDFBuLiChk;
        connect(m_log, &QObject::destroyed, this, [this] {
            // The window can also go by its own close button, so the box is cleared here, with
            // signals blocked to keep its handlers from running.
            const QSignalBlocker block(CBDebugBusyLight);
            CBDebugBusyLight->setChecked(false);
        });
    }
    m_log->showBeside(this);
}

void TDFBusyLight::log(const QString& event, const QString& detail) {
    // Lines that arrive while the window is closed or hidden are dropped, not kept for later.
    if (!m_log || !m_log->isVisible())
        return;
    m_log->append(QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat) +
                  QLatin1Char(' ') + event + QStringLiteral(": ") + detail);
}

} // namespace lumisig

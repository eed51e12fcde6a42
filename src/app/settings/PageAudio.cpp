#include "app/settings/PageAudio.h"

#include "widgets/Controls.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace qvn {

using namespace controls;

PageAudio::PageAudio(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("TSAudio"));
    auto* layout = new QVBoxLayout(this);
    QGroupBox* devices = group(this, "GBDevices", QStringLiteral("Devices"));
    auto* form = new QFormLayout(devices);
    const QStringList initial{QStringLiteral("Default")};
    CBWaveOutDevice = combo(devices, "CBWaveOutDevice", initial);
    CBWaveInDevice = combo(devices, "CBWaveInDevice", initial);
    CBWaveRingDevice = combo(devices, "CBWaveRingDevice", initial);
    // Index 0 is "Default", so each list has a selected entry before device names are added.
    for (QComboBox* list : {CBWaveOutDevice, CBWaveInDevice, CBWaveRingDevice})
        list->setCurrentIndex(0);
    form->addRow(label(devices, QStringLiteral("Call Settings:")));
    form->addRow(QStringLiteral("Lautsprecher:"), CBWaveOutDevice);
    form->addRow(QStringLiteral("Mikrofon:"), CBWaveInDevice);
    form->addRow(label(devices, QStringLiteral("Ring settings")));
    form->addRow(QStringLiteral("Klingeln:"), CBWaveRingDevice);
    layout->addWidget(devices);
    layout->addStretch();
}

void PageAudio::showDevices(const QStringList& playback, const QStringList& recording) {
    const auto fill = [](QComboBox* box, const QStringList& names) {
        box->clear();
        box->addItem(QStringLiteral("Default"));
        box->addItems(names);
        box->setCurrentIndex(0);
    };
    fill(CBWaveOutDevice, playback);
    fill(CBWaveInDevice, recording);
    fill(CBWaveRingDevice, playback);
}

} // namespace qvn

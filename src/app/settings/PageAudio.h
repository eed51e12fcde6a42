#pragma once

#include <QWidget>

class QComboBox;

namespace qvn {

// Settings page "Audio": the softphone's speaker, microphone and ring device. The lists hold
// "Default" until the softphone fills in the system's devices.
class PageAudio : public QWidget {
    Q_OBJECT
public:
    explicit PageAudio(QWidget* parent = nullptr);

    // The softphone's devices: each list holds "Default" followed by them, "Default" chosen.
    void showDevices(const QStringList& playback, const QStringList& recording);

    QComboBox* CBWaveOutDevice;
    QComboBox* CBWaveInDevice;
    QComboBox* CBWaveRingDevice;
};

} // namespace qvn

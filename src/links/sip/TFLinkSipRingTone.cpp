// The ring tone the softphone plays for incoming calls: a wave file made once per session.
#include "links/sip/TFLinkSip.h"

#include "base/AppPaths.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>
#include <QtMath>

namespace qvn {

namespace {
constexpr int SampleRate = 8000;

// One ring cycle: a second of a two-tone ring (440 + 480 Hz), then a second of silence.
QByteArray ringWave() {
    QByteArray samples;
    QDataStream pcm(&samples, QIODevice::WriteOnly);
    pcm.setByteOrder(QDataStream::LittleEndian);
    for (int i = 0; i < 2 * SampleRate; ++i) {
        const double t = double(i) / SampleRate;
        const double tone =
            i < SampleRate ? std::sin(2 * M_PI * 440 * t) + std::sin(2 * M_PI * 480 * t) : 0.0;
        pcm << qint16(tone * 6000);
    }
    QByteArray wave;
    QDataStream out(&wave, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + samples.size());
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(SampleRate) << quint32(SampleRate * 2)
        << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples.size());
    out.writeRawData(samples.constData(), samples.size());
    return wave;
}
} // namespace

QString TFLinkSip::ringWaveFile() {
    if (!m_ringWave.isEmpty() && QFile::exists(m_ringWave))
        return m_ringWave;
    const QString path = paths::runtimeDir() + QStringLiteral("/ring.wav");
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(ringWave()) >= 0 && file.commit())
        m_ringWave = path;
    return path;
}

} // namespace qvn

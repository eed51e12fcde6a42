#include "telephony/sip/LinphoneRecorder.h"

#include "base/Error.h"

#include <QFile>
#include <QFileInfo>

namespace qvn {

namespace {
// A wave file holding only its header recorded nothing.
constexpr qint64 waveHeaderSize = 44;
} // namespace

LinphoneRecorder::LinphoneRecorder(QString workFile)
    : workFile(std::move(workFile)) {}

LinphoneRecorder::~LinphoneRecorder() {
    detach();
    QFile::remove(workFile);
}

void LinphoneRecorder::attach(const std::shared_ptr<linphone::Call>& target, bool mediaRunning) {
    if (call && call != target)
        detach();
    call = target;
    if (recording || !mediaRunning)
        return;
    // The call records its mixed audio to the file its parameters named when it started.
    call->startRecording();
    recording = true;
}

void LinphoneRecorder::detach() {
    if (call && recording) {
        call->stopRecording();
        // Kept here: the call's own file goes away with the call.
        QFile::remove(workFile);
        QFile::copy(QString::fromStdString(call->getParams()->getRecordFile()), workFile);
    }
    recording = false;
    call.reset();
}

void LinphoneRecorder::Save(const QString& path) {
    detach();
    if (QFileInfo(workFile).size() <= waveHeaderSize)
        throw Error(QStringLiteral("Es wurde nichts aufgezeichnet."));
    QFile::remove(path);
    if (!QFile::copy(workFile, path))
        throw Error(
            QStringLiteral("Die Aufzeichnung konnte nicht unter %1 gespeichert werden.").arg(path));
}

} // namespace qvn

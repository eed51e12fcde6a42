/*
 * Reads the selection by running wl-paste as a child process and waiting for its output. A read
 * tries the primary selection, then the clipboard, and gives either text or a message why it
 * failed; an empty selection gives no message. The waits need no event loop, so a worker thread
 * can do this too.
 */
#include "app/hotkeys/WaylandSelectionReader.h"

#include <QDeadlineTimer>
#include <QProcess>

namespace qvn {

namespace {
const QString WlPaste = QStringLiteral("wl-paste");
constexpr qint64 MaxBytes = WaylandSelectionReader::MaxBytes;
constexpr int DeadlineMs = WaylandSelectionReader::ReadDeadlineMs;

QString tooLong() {
    return QStringLiteral("Die Auswahl ist zu lang (mehr als %1 Bytes) und wird nicht gewählt.")
        .arg(MaxBytes);
}

// One run of wl-paste; the text it printed, empty when it offered none.
QString paste(const QStringList& arguments, QString& problem) {
    QProcess process;
    // wl-paste says on stderr that nothing is selected; that is an empty selection here
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(WlPaste,
                  QStringList{QStringLiteral("--type"), QStringLiteral("text")} + arguments,
                  QIODevice::ReadOnly);
    if (!process.waitForStarted(DeadlineMs)) {
        problem = QStringLiteral("Die Auswahl kann nicht gelesen werden: wl-paste (Paket "
                                 "wl-clipboard) ist nicht installiert.");
        return {};
    }
    const QDeadlineTimer deadline(DeadlineMs);
    QByteArray text;
    while (process.state() == QProcess::Running && text.size() <= MaxBytes &&
           !deadline.hasExpired()) {
        process.waitForReadyRead(int(deadline.remainingTime()));
        // One byte above the limit is enough to tell that the text is too long: 65536 bytes pass,
        // 65537 end the loop.
        text += process.read(MaxBytes + 1 - text.size());
    }
    if (process.state() == QProcess::Running) {
        process.kill();
        process.waitForFinished();
        problem = text.size() > MaxBytes
                      ? tooLong()
                      : QStringLiteral("Das Programm mit der Auswahl hat sie nicht rechtzeitig "
                                       "herausgegeben.");
        return {};
    }
    // The process can exit with output still buffered that the loop has not taken.
    text += process.read(MaxBytes + 1 - text.size());
    if (text.size() > MaxBytes) {
        problem = tooLong();
        return {};
    }
    // A failed run counts as an empty selection: no problem is set, so after the primary selection
    // read goes on to the clipboard.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(text);
}
} // namespace

WaylandSelectionReader::Result WaylandSelectionReader::read() {
    Result result;
    result.text =
        paste({QStringLiteral("--primary"), QStringLiteral("--no-newline")}, result.problem);
    // Whitespace alone counts as nothing selected. After a problem the clipboard is not tried,
    // since its text may not be what the user selected.
    if (result.text.trimmed().isEmpty() && result.problem.isEmpty())
        result.text = paste({QStringLiteral("--no-newline")}, result.problem);
    return result;
}

QString WaylandSelectionReader::selectedText() {
    return read().text;
}

std::function<QString()> WaylandSelectionReader::backgroundRead() const {
    // Captures nothing, so the function may outlive the reader.
    return [] {
        return read().text;
    };
}

} // namespace qvn

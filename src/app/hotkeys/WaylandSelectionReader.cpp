#include "app/hotkeys/WaylandSelectionReader.h"

#include <QDeadlineTimer>
#include <QProcess>

namespace qvn {

namespace {
const QString WlPaste = QStringLiteral("wl-paste");

QString tooLong() {
    return QStringLiteral("Die Auswahl ist zu lang (mehr als %1 Bytes) und wird nicht gewählt.")
        .arg(WaylandSelectionReader::MaxBytes);
}
} // namespace

QString WaylandSelectionReader::selectedText() {
    m_problem.clear();
    const QString primary = paste({QStringLiteral("--primary"), QStringLiteral("--no-newline")});
    if (!primary.trimmed().isEmpty() || !m_problem.isEmpty())
        return primary;
    return paste({QStringLiteral("--no-newline")});
}

QString WaylandSelectionReader::paste(const QStringList& arguments) {
    QProcess process;
    // wl-paste says on stderr that nothing is selected; that is an empty selection here
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(WlPaste,
                  QStringList{QStringLiteral("--type"), QStringLiteral("text")} + arguments,
                  QIODevice::ReadOnly);
    if (!process.waitForStarted(ReadDeadlineMs)) {
        m_problem = QStringLiteral("Die Auswahl kann nicht gelesen werden: wl-paste (Paket "
                                   "wl-clipboard) ist nicht installiert.");
        return {};
    }
    const QDeadlineTimer deadline(ReadDeadlineMs);
    QByteArray text;
    while (process.state() == QProcess::Running && text.size() <= MaxBytes &&
           !deadline.hasExpired()) {
        process.waitForReadyRead(int(deadline.remainingTime()));
        text += process.read(MaxBytes + 1 - text.size());
    }
    if (process.state() == QProcess::Running) {
        process.kill();
        process.waitForFinished();
        m_problem = text.size() > MaxBytes
                        ? tooLong()
                        : QStringLiteral("Das Programm mit der Auswahl hat sie nicht rechtzeitig "
                                         "herausgegeben.");
        return {};
    }
    text += process.read(MaxBytes + 1 - text.size());
    if (text.size() > MaxBytes) {
        m_problem = tooLong();
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(text);
}

} // namespace qvn

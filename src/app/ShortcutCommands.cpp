#include "app/ShortcutCommands.h"

#include "app/ExitCodes.h"
#include "app/SingleInstance.h"
#include "app/hotkeys/DesktopSession.h"
#include "app/hotkeys/SelectionReader.h"
#include "app/hotkeys/WaylandSelectionReader.h"
#include "base/DialUri.h"
#include "base/RuntimeFolder.h"

#include <QGuiApplication>
#include <QRegularExpression>

#include <cstdio>
#include <functional>

namespace qvn {

namespace {
struct Selection {
    QString text;
    QString problem; // why there is none, when not simply nothing selected
};

Selection readSelection(int argc, char* argv[]) {
    switch (desktopSession()) {
    case DesktopSession::Wayland: {
        QCoreApplication app(argc, argv);
        const WaylandSelectionReader::Result read = WaylandSelectionReader::read();
        return {read.text, read.problem};
    }
    case DesktopSession::X11: {
        QGuiApplication app(argc, argv);
        return {SelectionReader::create()->selectedText(), {}};
    }
    case DesktopSession::None:
        break;
    }
    return {{},
            QStringLiteral("Keine grafische Sitzung: es gibt keine Auswahl, die Quorvin wählen "
                           "könnte.")};
}

// A selection that runs over lines or table cells is one text to dial. It is no link: a label
// in front ("Telefon: ", "Mobil: ") is left out, as the dial key dials only the number.
QString asDialText(const QString& text) {
    static const QRegularExpression layout(QStringLiteral("[\\t\\r\\n\\v\\f]+"));
    static const QRegularExpression label(QStringLiteral("^[^\\d:]*:\\s*"));
    const QString line = QString(text).replace(layout, QStringLiteral(" ")).trimmed();
    if (dialTextProblem(line).isEmpty())
        return line;
    const QString unlabelled = QString(line).remove(label);
    return dialTextProblem(unlabelled).isEmpty() ? unlabelled : line;
}

int failWith(const QString& problem, int exitCode) {
    std::fprintf(stderr, "quorvin: %s\n", problem.toLocal8Bit().constData());
    return exitCode;
}

// Hands a request to the running copy as a second start does; `nothingDone` ends the message
// when no copy runs.
int toRunningCopy(const std::function<QString()>& handOver, const QString& nothingDone) {
    if (const RuntimeFolder runtime = RuntimeFolder::find(); !runtime.isUsable())
        return failWith(runtime.problem(), exitcode::CannotStart);
    SingleInstance instance;
    if (instance.tryBecomePrimary())
        return failWith(QStringLiteral("Quorvin läuft nicht; ") + nothingDone + QLatin1Char('.'),
                        exitcode::HandOverLost);
    if (const QString problem = instance.lockProblem(); !problem.isEmpty())
        return failWith(problem, exitcode::CannotStart);
    if (const QString problem = handOver(); !problem.isEmpty())
        return failWith(problem, exitcode::HandOverLost);
    return 0;
}
} // namespace

int runDialSelection(int argc, char* argv[]) {
    const Selection selection = readSelection(argc, argv);
    if (!selection.problem.isEmpty())
        return failWith(selection.problem, exitcode::NoSelection);
    const QString text = asDialText(selection.text);
    if (text.isEmpty())
        return failWith(QStringLiteral("Es ist nichts ausgewählt und die Zwischenablage ist leer; "
                                       "es wurde nichts gewählt."),
                        exitcode::NoSelection);
    if (const QString why = dialTextProblem(text); !why.isEmpty())
        return failWith(why, exitcode::LinkRefused);

    return toRunningCopy([&text] { return SingleInstance::handOver(text); },
                         QStringLiteral("es wurde nichts gewählt"));
}

int runAlarmKey() {
    return toRunningCopy([] { return SingleInstance::handOverAlarm(); },
                         QStringLiteral("es wurde kein Alarm ausgelöst"));
}

} // namespace qvn

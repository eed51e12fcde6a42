/*
 * Answers command-line calls that need no window. The first argument alone decides: if it is no
 * option, nothing is returned and the program goes on to start or dial; otherwise the job is done
 * at once and its exit code returned. Translation takes its dialing rules from SettingsStores,
 * since no live settings controls are at hand here. Results go to stdout and complaints to stderr,
 * so a script can read the output by itself.
 */
#include "app/CommandLine.h"

#include "app/SearchCommand.h"
#include "app/SettingsStores.h"
#include "app/VersionInfo.h"
#include "base/DialUri.h"
#include "base/Error.h"

#include <QTextStream>

namespace qvn {

namespace {
const QString Usage = QStringLiteral(
    "Aufruf: quorvin [RUFNUMMER | tel:URI]\n"
    "       quorvin --translate RUFNUMMER\n"
    "       quorvin --search TEXT\n"
    "       quorvin --dial-selection | --alarm\n"
    "       quorvin --version | --help\n"
    "\n"
    "Ohne Argument startet Quorvin (oder bringt die laufende Kopie nach vorn). Mit einer\n"
    "Rufnummer oder einem tel:-, callto:-, sip:- oder sips:-URI wählt die laufende Kopie die\n"
    "Nummer.\n"
    "\n"
    "  --translate RUFNUMMER  Wähl- und Speicherform der Nummer nach den gespeicherten Regeln\n"
    "  --search TEXT          sucht TEXT in Kontakten, Anrufjournal und den aktiven\n"
    "                         Telefonbüchern; je Treffer eine Zeile mit Tabulatoren:\n"
    "                         Quelle, Name, Vorname, Arbeit, Mobil, Privat, Anrede, Titel\n"
    "  --dial-selection       wählt in der laufenden Kopie den markierten Text (sonst den\n"
    "                         Text der Zwischenablage); für ein Tastenkürzel der\n"
    "                         Arbeitsumgebung, etwa unter Wayland\n"
    "  --alarm                löst in der laufenden Kopie den Hilfe-Alarm aus wie die\n"
    "                         Alarmtaste (nur bei aktiver Alarmierung)\n"
    "  --version              die Version\n"
    "  --help                 diese Hilfe\n"
    "\n"
    "Rückgabewerte: 0 erledigt oder übergeben, 2 falscher Aufruf, 3 die laufende Kopie hat\n"
    "nichts übernommen (oder Quorvin läuft nicht), 4 Quorvin kann nicht starten, 5 der Link\n"
    "oder Text wird nicht gewählt, 6 keine Auswahl zu wählen (nichts ausgewählt und die\n"
    "Zwischenablage leer, oder die Auswahl nicht lesbar).\n");

// dialUriNumber() comes first, so both output lines are worked out from the same number. An Error
// from any step, reading the stored rules included, becomes a message on stderr and exit code 2.
int translate(const QString& text) {
    QTextStream out(stdout);
    try {
        SettingsStores stores;
        const DialingRules rules = stores.storedDialingRules();
        const QString number = dialUriNumber(text);
        const QString dial = TNumbr_translator(number, rules).dial;
        out << "dial: " << dial << '\n' << "storage: " << normalizeNumber(number, rules) << '\n';
        return 0;
    } catch (const Error& e) {
        QTextStream(stderr) << "quorvin: " << e.message() << '\n';
        return 2;
    }
}
} // namespace

// There is no branch for --dial-selection and --alarm: they would end as unknown options with exit
// code 2, so the caller must deal with them before this call.
std::optional<int> runCommandLineTool(const QStringList& arguments) {
    if (arguments.isEmpty())
        return std::nullopt;
    // The length is tested first because at(1) needs a second character. "-5" has a digit there
    // and counts as a number, while "-x" goes on and ends as an unknown option.
    const QString& command = arguments.first();
    // A lone "-" or a number is no option; "+49 ..." never starts with a dash.
    if (command.size() < 2 || !command.startsWith(QLatin1Char('-')) || command.at(1).isDigit())
        return std::nullopt;
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        QTextStream(stdout) << Usage;
        return 0;
    }
    if (command == QLatin1String("--version")) {
        const VersionInfo v = versionInfo();
        QTextStream(stdout) << v.fileDescription << ' ' << v.fileVersion << '\n';
        return 0;
    }
    if (command == QLatin1String("--search")) {
        if (arguments.size() < 2) {
            QTextStream(stderr) << "Aufruf: quorvin --search TEXT\n";
            return 2;
        }
        // Joining the rest with spaces makes quotes unnecessary: --search Praxis Nord looks for
        // "Praxis Nord". The exit code is the search's own.
        return runSearchCommand(arguments.mid(1).join(QLatin1Char(' ')));
    }
    if (command == QLatin1String("--translate")) {
        if (arguments.size() < 2) {
            QTextStream(stderr) << "Aufruf: quorvin --translate RUFNUMMER\n";
            return 2;
        }
        // A number typed with gaps arrives in pieces: 030 1234 is two arguments and is translated
        // as "030 1234".
        return translate(arguments.mid(1).join(QLatin1Char(' ')));
    }
    QTextStream(stderr) << "quorvin: unbekannte Option " << command << '\n'
                        << "Mehr mit: quorvin --help\n";
    return 2;
}

} // namespace qvn

#include "app/CommandLine.h"

#include "app/SettingsStores.h"
#include "app/VersionInfo.h"
#include "base/Error.h"

#include <QTextStream>

namespace qvn {

namespace {
int translate(const QString& text) {
    QTextStream out(stdout);
    try {
        SettingsStores stores;
        const DialingRules rules = stores.storedDialingRules();
        const QString dial = TNumbr_translator(text, rules).dial;
        out << "dial: " << dial << '\n' << "storage: " << normalizeNumber(text, rules) << '\n';
        return 0;
    } catch (const Error& e) {
        QTextStream(stderr) << "quorvin: " << e.message() << '\n';
        return 2;
    }
}
} // namespace

std::optional<int> runCommandLineTool(const QStringList& arguments) {
    if (arguments.isEmpty())
        return std::nullopt;
    const QString& command = arguments.first();
    if (command == QLatin1String("--version")) {
        const VersionInfo v = versionInfo();
        QTextStream(stdout) << v.fileDescription << ' ' << v.fileVersion << '\n';
        return 0;
    }
    if (command == QLatin1String("--translate")) {
        if (arguments.size() < 2) {
            QTextStream(stderr) << "Aufruf: quorvin --translate RUFNUMMER\n";
            return 2;
        }
        return translate(arguments.mid(1).join(QLatin1Char(' ')));
    }
    return std::nullopt;
}

} // namespace qvn

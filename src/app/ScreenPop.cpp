/*
 * Turns a screen-pop setting and the caller's values into an opened address or a started program.
 * runScreenPop() picks the action and returns an empty text on success or a message for the user.
 * Both actions fill their placeholders through filledIn(), percent-encoded for addresses and plain
 * for program arguments.
 */
#include "app/ScreenPop.h"

#include <QDesktopServices>
#include <QProcess>

namespace qvn {

namespace {
// Control characters in a caller's name are no part of it: they are dropped.
QString printable(const QString& value) {
    QString text = value;
    // Line breaks, tabs and invisible format characters go; ordinary blanks stay.
    text.removeIf([](QChar c) {
        return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
    });
    return text;
}

QString filledIn(QString text, const CallerValues& values, bool encode) {
    const auto value = [encode](const QString& v) {
        // Cleaning comes before encoding, because an encoded line break would be the
        // harmless-looking text "%0A" and no longer be recognised.
        const QString clean = printable(v);
        return encode ? QString::fromLatin1(QUrl::toPercentEncoding(clean)) : clean;
    };
    // one pass over the pattern: a value that holds a placeholder stays as it is
    static const QString names[] = {QStringLiteral("[Rufnummer]"), QStringLiteral("[Name]"),
                                    QStringLiteral("[Nebenstelle]")};
    const QString replacements[] = {value(values.number), value(values.name),
                                    value(values.extension)};
    QString result;
    // Example: in "tel:[Rufnummer]" four characters are copied, then at i = 4 the placeholder
    // matches, its value is appended and i moves on by 11 to the end. Inserted text is not scanned
    // again.
    for (qsizetype i = 0; i < text.size();) {
        bool replaced = false;
        for (int n = 0; n < 3; ++n) {
            if (text.mid(i).startsWith(names[n])) {
                result += replacements[n];
                i += names[n].size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            result += text.at(i++);
    }
    return result;
}
} // namespace

QUrl screenPopAddress(const QString& pattern, const CallerValues& values) {
    const QString text = filledIn(pattern.trimmed(), values, true);
    const QUrl url(text, QUrl::StrictMode);
    // A text without a scheme, such as "host/page", also gives an invalid address.
    return text.isEmpty() || url.scheme().isEmpty() ? QUrl() : url;
}

QStringList screenPopArguments(const QString& arguments, const CallerValues& values) {
    QStringList list = QProcess::splitCommand(arguments);
    // With the name "Anna Berg", the text "-n [Name]" gives two arguments, "-n" and "Anna Berg".
    for (QString& argument : list)
        argument = filledIn(argument, values, false);
    return list;
}

QString runScreenPop(const ScreenPopSetting& setting, const CallerValues& values) {
    switch (setting.kind) {
    case ScreenPopSetting::Kind::Off:
        return {};
    case ScreenPopSetting::Kind::Address: {
        const QUrl url = screenPopAddress(setting.address, values);
        if (!url.isValid())
            return QStringLiteral("Die Screen-Pop-Adresse \"%1\" ist keine gültige Adresse.")
                .arg(setting.address);
        if (!QDesktopServices::openUrl(url))
            return QStringLiteral("Die Screen-Pop-Adresse %1 konnte nicht geöffnet werden.")
                .arg(url.toString());
        return {};
    }
    case ScreenPopSetting::Kind::Program:
        if (setting.program.trimmed().isEmpty())
            return QStringLiteral("Für den Screen-Pop ist kein Programm angegeben.");
        // The program runs on independently; only a failed start is reported, not its exit code.
        if (!QProcess::startDetached(setting.program.trimmed(),
                                     screenPopArguments(setting.arguments, values)))
            return QStringLiteral("Das Screen-Pop-Programm \"%1\" konnte nicht gestartet werden.")
                .arg(setting.program);
        return {};
    }
    return {};
}

} // namespace qvn

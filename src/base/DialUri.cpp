#include "base/DialUri.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace qvn {

namespace {

enum class Scheme { None, Tel, Sip };

// The scheme at the start of `text`; `rest` is what follows its colon.
Scheme schemeOf(const QString& text, QString& rest) {
    static const struct {
        const char* prefix;
        Scheme scheme;
    } known[] = {{"tel:", Scheme::Tel},
                 {"callto:", Scheme::Tel},
                 {"sip:", Scheme::Sip},
                 {"sips:", Scheme::Sip}};
    for (const auto& k : known) {
        const QLatin1String prefix(k.prefix);
        if (text.startsWith(prefix, Qt::CaseInsensitive)) {
            rest = text.mid(prefix.size());
            // "callto://number" and the like: no authority part stands before a number
            while (rest.startsWith(u'/'))
                rest.remove(0, 1);
            return k.scheme;
        }
    }
    return Scheme::None;
}

QString beforeAny(const QString& text, const QString& stops) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (stops.contains(text.at(i)))
            return text.left(i);
    return text;
}

// Format characters such as U+202E turn the shown text around.
bool holdsControlCharacters(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
    });
}

} // namespace

QString dialTextProblem(const QString& text) {
    if (text.size() > MaxDialTextLength)
        return QStringLiteral("Der Link ist zu lang (%1 Zeichen, höchstens %2) und wird nicht "
                              "gewählt.")
            .arg(text.size())
            .arg(MaxDialTextLength);
    QString rest;
    const Scheme scheme = schemeOf(text.trimmed(), rest);
    // a link's encoded characters are decoded before dialing, so they follow the same rule
    if (holdsControlCharacters(text) ||
        (scheme != Scheme::None &&
         holdsControlCharacters(QUrl::fromPercentEncoding(rest.toUtf8()))))
        return QStringLiteral("Der Link enthält Steuerzeichen und wird nicht gewählt.");
    static const QRegularExpression schemePrefix(QStringLiteral("^\\s*([A-Za-z][A-Za-z0-9+.-]*):"));
    if (const auto match = schemePrefix.match(text); match.hasMatch() && scheme == Scheme::None)
        return QStringLiteral("Links der Art \"%1:\" wählt Quorvin nicht, nur tel:, callto:, "
                              "sip: und sips:.")
            .arg(match.captured(1).left(20));
    return {};
}

QString dialUriNumber(const QString& text) {
    QString rest;
    const Scheme scheme = schemeOf(text.trimmed(), rest);
    if (scheme == Scheme::None)
        return text;
    if (scheme == Scheme::Sip) {
        // the headers follow the host and may hold an "@" of their own
        const QString address = beforeAny(rest, QStringLiteral("?"));
        const qsizetype at = address.indexOf(u'@');
        if (at < 0)
            return {};
        // user[:password]: the password is no part of the number
        rest = beforeAny(address.left(at), QStringLiteral(":"));
    }
    // parameters and headers follow the number; "*" and "#" are digits of it (service codes
    // such as *31#), never the start of a fragment. Decoding comes after the split, so an
    // encoded ";" cannot cut the number short, and it decodes to a character the translation
    // drops.
    const QString number = beforeAny(rest, QStringLiteral(";?"));
    QString decoded = QUrl::fromPercentEncoding(number.toUtf8());
    decoded.remove(u'-');
    decoded.remove(u'.');
    decoded.removeIf([](QChar c) { return c.isSpace(); });
    return decoded;
}

} // namespace qvn

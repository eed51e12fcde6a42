#include "base/DialUri.h"

#include <QRegularExpression>
#include <QUrl>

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

} // namespace

QString dialTextProblem(const QString& text) {
    if (text.size() > MaxDialTextLength)
        return QStringLiteral("Der Link ist zu lang (%1 Zeichen, höchstens %2) und wird nicht "
                              "gewählt.")
            .arg(text.size())
            .arg(MaxDialTextLength);
    for (const QChar c : text) {
        // Format characters such as U+202E turn the shown text around.
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return QStringLiteral("Der Link enthält Steuerzeichen und wird nicht gewählt.");
    }
    static const QRegularExpression schemePrefix(QStringLiteral("^\\s*([A-Za-z][A-Za-z0-9+.-]*):"));
    QString rest;
    if (const auto match = schemePrefix.match(text);
        match.hasMatch() && schemeOf(text.trimmed(), rest) == Scheme::None)
        return QStringLiteral("Links der Art \"%1:\" wählt Quorvin nicht, nur tel:, callto: und "
                              "sip:.")
            .arg(match.captured(1).left(20));
    return {};
}

QString dialUriNumber(const QString& text) {
    QString rest;
    const Scheme scheme = schemeOf(text.trimmed(), rest);
    if (scheme == Scheme::None)
        return text;
    if (scheme == Scheme::Sip) {
        const qsizetype at = rest.indexOf(u'@');
        if (at < 0)
            return {};
        // user[:password]: the password is no part of the number
        rest = beforeAny(rest.left(at), QStringLiteral(":"));
    }
    // parameters and headers follow the number; decoding comes after the split, so an encoded
    // ";" cannot cut the number short, and it decodes to a character the translation drops
    const QString number = beforeAny(rest, QStringLiteral(";?#"));
    QString decoded = QUrl::fromPercentEncoding(number.toUtf8());
    decoded.remove(u'-');
    decoded.remove(u'.');
    decoded.removeIf([](QChar c) { return c.isSpace(); });
    return decoded;
}

} // namespace qvn

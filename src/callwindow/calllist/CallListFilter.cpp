#include "callwindow/calllist/CallListFilter.h"

#include <algorithm>

namespace qvn {

namespace {

// Letters and the marks that upper-casing may add to them.
bool hasLetters(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.isLetter() || c.isMark() || c.unicode() > 0x7f; });
}

// The typed text as a LIKE pattern that finds it anywhere: "%" and "_" typed are characters
// to find, not wildcards (escaped with the escape character of `condition()`).
QString containsPattern(QString text) {
    text.replace(u'\\', QStringLiteral("\\\\"));
    text.replace(u'%', QStringLiteral("\\%"));
    text.replace(u'_', QStringLiteral("\\_"));
    return u'%' + text + u'%';
}

} // namespace

CallListFilter CallListFilter::typing(const QString& text) {
    CallListFilter f;
    if (!text.isEmpty()) {
        f.filterKind = Kind::Typing;
        f.typedText = text;
    }
    return f;
}

CallListFilter CallListFilter::direction(Kind kind) {
    CallListFilter f;
    if (kind != Kind::Typing)
        f.filterKind = kind;
    return f;
}

QString CallListFilter::condition() const {
    switch (filterKind) {
    case Kind::Off:
        return {};
    case Kind::Typing:
        // Numbers match as typed, the name in upper case on both sides (umlauts included).
        // Upper case leaves a text without letters alone: typed digits compare the name as it
        // is, without converting every name of the journal.
        return hasLetters(typedText)
                   ? QStringLiteral("(CallerID LIKE :MusterRufer ESCAPE '\\' OR CalledID LIKE "
                                    ":MusterGerufen ESCAPE '\\' OR UPPER(Name) LIKE "
                                    "UPPER(:MusterName) ESCAPE '\\')")
                   : QStringLiteral("(CallerID LIKE :MusterRufer ESCAPE '\\' OR CalledID LIKE "
                                    ":MusterGerufen ESCAPE '\\' OR Name LIKE :MusterName "
                                    "ESCAPE '\\')");
    case Kind::Outgoing:
        return QStringLiteral("Richtung = 'geh'");
    case Kind::Incoming:
        return QStringLiteral("Richtung = 'kom'");
    case Kind::Unanswered:
        return QStringLiteral("(Richtung = 'kom' AND Connect IS NULL)");
    }
    return {};
}

QVariantMap CallListFilter::params() const {
    if (filterKind != Kind::Typing)
        return {};
    const QString pattern = containsPattern(typedText);
    return {{QStringLiteral("MusterRufer"), pattern},
            {QStringLiteral("MusterGerufen"), pattern},
            {QStringLiteral("MusterName"), pattern}};
}

} // namespace qvn

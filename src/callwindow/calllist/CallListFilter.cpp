#include "callwindow/calllist/CallListFilter.h"

namespace qvn {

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
        return QStringLiteral("(CallerID LIKE :MusterRufer OR CalledID LIKE :MusterGerufen OR "
                              "UPPER(Name) LIKE UPPER(:MusterName))");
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
    const QString pattern = u'%' + typedText + u'%';
    return {{QStringLiteral("MusterRufer"), pattern},
            {QStringLiteral("MusterGerufen"), pattern},
            {QStringLiteral("MusterName"), pattern}};
}

} // namespace qvn

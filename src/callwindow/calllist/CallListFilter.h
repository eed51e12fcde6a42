#pragma once

#include <QString>
#include <QVariantMap>

namespace qvn {

// The one filter of the call list: off, the text typed into the dial field, or a direction.
// Whichever was set last is in force.
class CallListFilter {
public:
    enum class Kind { Off, Typing, Outgoing, Incoming, Unanswered };

    CallListFilter() = default;
    static CallListFilter typing(const QString& text);
    static CallListFilter direction(Kind kind);

    Kind kind() const { return filterKind; }
    const QString& text() const { return typedText; }
    // The condition on CallLog rows ("" when off); values only through `params()`.
    QString condition() const;
    QVariantMap params() const;

    bool operator==(const CallListFilter&) const = default;

private:
    Kind filterKind = Kind::Off;
    QString typedText;
};

} // namespace qvn

/*
 * Strips the outside-line digit from a dialled number, or returns the number unchanged when the
 * digit or a numeric digit count is not configured.
 */
#include "links/JournalNumber.h"

namespace qvn {

QString JournalNumber(const QString& dialled, const DialingRules& rules) {
    const QString& digit = rules.outsideLineDigit;
    bool ok = false;
    const int digitCount = rules.digitCount.trimmed().toInt(&ok);
    if (!ok || digit.isEmpty() || !dialled.startsWith(digit))
        return dialled;
    // With digit "0" and count 4, "01234" gives "1234", but "0123" stays whole because its rest
    // has only 3 characters.
    const QString rest = dialled.mid(digit.size());
    return rest.size() >= digitCount ? rest : dialled;
}

} // namespace qvn

/*
 * Offers number normalization, time formatting and text splitting through one shared instance,
 * created on the first call of allgProz().
 */
#include "base/AllgProz.h"

#include "base/Error.h"
#include "base/NumberTranslator.h"
#include "base/Prompter.h"

namespace qvn {

TAllgProz& allgProz() {
    static TAllgProz instance;
    return instance;
}

QString TAllgProz::NormalizeNumber(const QString& text) const {
    return normalizeNumber(text, dialingSettings().dialingRules());
}

// Examples: 3661 gives "01:01:01", -5 gives "-00:00:05" and 360000 gives "100:00:00", because
// padding to two digits does not shorten longer numbers.
QString TAllgProz::SecondsToHMS(qint64 seconds) {
    const auto twoDigits = [](quint64 v) {
        return QString::number(v).rightJustified(2, QLatin1Char('0'));
    };
    // a negative span (a clock set back during a call) keeps its sign in front; the magnitude
    // in unsigned arithmetic, so that even the smallest value has one
    quint64 t = seconds < 0 ? 0 - quint64(seconds) : quint64(seconds);
    const QString hours = t < 3600 ? QStringLiteral("00") : twoDigits(t / 3600);
    t %= 3600;
    const QString minutes = t < 60 ? QStringLiteral("00") : twoDigits(t / 60);
    t %= 60;
    return (seconds < 0 ? QStringLiteral("-") : QString()) + hours + QLatin1Char(':') + minutes +
           QLatin1Char(':') + twoDigits(t);
}

// The loop stops before the last character, so a trailing separator stays in the last part and is
// cut off there: "a;b;" gives "a" and "b" and returns 2. A lone ";" gives one empty part. Empty
// text raises the error, leaving parts empty and the result -1.
int TAllgProz::SplitText(const QString& text, QChar separator, QStringList& parts) {
    parts.clear();
    int count = -1;
    guarded([&] {
        if (text.isEmpty())
            throw Error(QStringLiteral("Fehler bei Bereichsprüfung"));
        qsizetype partStart = 0;
        for (qsizetype i = 0; i < text.size() - 1; ++i) {
            if (text.at(i) == separator) {
                parts << text.mid(partStart, i - partStart);
                partStart = i + 1;
            }
        }
        QString last = text.mid(partStart);
        if (last.endsWith(separator))
            last.chop(1);
        parts << last;
        count = int(parts.size());
    });
    return count;
}

} // namespace qvn

#pragma once

#include <QString>
#include <QStringList>

namespace qvn {

// The program's shared text procedures; one application-wide instance (allgProz()).
class TAllgProz {
public:
    // Storage form of a number with the current dialing settings; empty for an empty input.
    QString NormalizeNumber(const QString& text) const;
    // Seconds as hours:minutes:seconds; hours take as many digits as they need, a negative
    // number gets a leading "-".
    static QString SecondsToHMS(qint64 seconds);
    // Splits at `separator` (a trailing separator makes no extra part). Returns the number of
    // parts, or -1 after an error, which is shown in the standard exception display.
    static int SplitText(const QString& text, QChar separator, QStringList& parts);
};

TAllgProz& allgProz();

} // namespace qvn

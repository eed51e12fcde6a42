/*
 * Converts stored date-time texts after checking their shape.
 */
#include "callwindow/calllist/StoredDateTime.h"

namespace qvn {

namespace {

int number(const QString& text, int from, int length) {
    return QStringView(text).mid(from, length).toInt();
}

bool wellFormed(const QString& s) {
    // Tests length and separators only; digits are not checked, and number() turns a part that is
    // no number into 0.
    return s.size() >= 19 && s[4] == u'-' && s[7] == u'-' && s[13] == u':' && s[16] == u':';
}

} // namespace

QDateTime storedDateTime(const QString& s) {
    if (!wellFormed(s))
        return {};
    // Milliseconds need all 23 characters; a shorter text counts as 0.
    const int msecs = s.size() >= 23 ? number(s, 20, 3) : 0;
    return QDateTime(QDate(number(s, 0, 4), number(s, 5, 2), number(s, 8, 2)),
                     QTime(number(s, 11, 2), number(s, 14, 2), number(s, 17, 2), msecs));
}

QString shownDateTime(const QString& s) {
    // Any other text is shown unchanged. "2024-03-05 14:07:09.250" becomes "05.03.2024 14:07:09".
    if (!wellFormed(s))
        return s;
    QString shown;
    shown.reserve(19);
    const QStringView v(s);
    shown.append(v.mid(8, 2)).append(u'.').append(v.mid(5, 2)).append(u'.').append(v.mid(0, 4));
    return shown.append(u' ').append(v.mid(11, 8));
}

} // namespace qvn

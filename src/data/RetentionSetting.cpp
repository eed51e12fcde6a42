/*
 * Judges the text of a retention period in days: checkRetentionDays sorts it into three cases,
 * validateRetentionDaysField turns the case into a yes or no for the form, and retentionDays reads
 * the number itself.
 */
#include "data/RetentionSetting.h"

#include "base/Prompter.h"

namespace qvn {

RetentionCheck checkRetentionDays(const QString& text) {
    if (text.trimmed().isEmpty())
        return RetentionCheck::Empty;
    bool ok = false;
    // toInt also fails on text such as "12a" and on numbers too large for an int; both then count
    // as out of range.
    const int days = text.trimmed().toInt(&ok);
    if (!ok || days < 1 || days > 1000)
        return RetentionCheck::OutOfRange;
    return RetentionCheck::Accepted;
}

bool validateRetentionDaysField(const QString& text) {
    const RetentionCheck check = checkRetentionDays(text);
    if (check == RetentionCheck::OutOfRange)
        info(QStringLiteral("Hier wird ein Wert zwischen 1 - 1001 erwartet!"));
    return check == RetentionCheck::Accepted;
}

int retentionDays(const QString& text) {
    bool ok = false;
    const int days = text.trimmed().toInt(&ok);
    return ok && days > 0 ? days : 0;
}

} // namespace qvn

/*
 * Joins time and text without a separator, so the blank must come with the text.
 */
#include "phonebooks/CheckLog.h"

#include <QDateTime>
#include <QLocale>

namespace qvn {

void CheckLog::line(const QString& text) const {
    if (m_sink)
        m_sink(QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat) + text);
}

} // namespace qvn

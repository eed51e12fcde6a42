#pragma once

#include <QDateTime>
#include <QString>

namespace qvn {

// Date-times as the journal stores them ("yyyy-MM-dd HH:mm:ss.zzz", local time), read by
// position: the list converts thousands of them and the format parser is slow.
QDateTime storedDateTime(const QString& stored);
// The stored text as the list shows it, "dd.MM.yyyy hh:mm:ss"; empty for an empty text.
QString shownDateTime(const QString& stored);

} // namespace qvn

#pragma once

#include <QString>

namespace qvn {

enum class RetentionCheck { Accepted, Empty, OutOfRange };

// The check of the retention field `EdiBestandAnzahlTage` on every change of its text.
RetentionCheck checkRetentionDays(const QString& text);

// As the field's change handler: an empty text is refused silently, a value outside 1..1000
// shows the range message. Returns true when the text is accepted; otherwise the field keeps
// the focus.
bool validateRetentionDaysField(const QString& text);

// Days the retention purge keeps, 0 when it does not run (empty or not a positive number).
int retentionDays(const QString& text);

} // namespace qvn

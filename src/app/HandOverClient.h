#pragma once

#include <QString>

namespace qvn {

// The second start's end of the hand-over (HandOverProtocol.h): sends `text` to the copy that
// serves `path` and waits for its answer. While that copy is still starting (no socket yet) or
// busy, it tries again, for at most `patienceMs`. Returns nothing when the running copy took the
// text, else why not, in German for the user: a hand-over is never lost silently.
QString handOverTo(const QString& path, const QString& text, int patienceMs = 10000);
// The same for the alarm key.
QString handOverAlarmTo(const QString& path, int patienceMs = 10000);

} // namespace qvn

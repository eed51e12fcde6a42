#pragma once

#include <QString>

namespace qvn {

// Routes liblinphone's log into the `qvn.telephony.sip` logging category. The listener is installed
// once and kept for the life of the program: the library calls it from media threads too, so lines
// are queued to the GUI thread. Registered secrets are masked in every line.
void installSipLogSink();
// Masks `secret` in every later log line (empty texts are ignored).
void maskInSipLog(const QString& secret);
// The line as it is logged: every registered secret replaced by "***".
QString maskedSipLogLine(const QString& line);

} // namespace qvn

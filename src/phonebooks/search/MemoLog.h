#pragma once

#include "phonebooks/CheckLog.h"

class QPlainTextEdit;

namespace qvn {

// A check log shown in a check window's memo, written from any thread: each line reaches the
// memo on the GUI thread, and nothing once the memo is gone.
CheckLog memoLog(QPlainTextEdit* memo);

} // namespace qvn

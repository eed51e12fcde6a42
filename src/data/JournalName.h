#pragma once

#include <QString>

namespace qvn {

// A name as the journal keeps it. Names come from the line, the network or the telephone
// system: a NUL is dropped (it would cut the name short in the engine and in the list), other
// control characters become blanks (the list shows one line), and a lone surrogate, which no
// encoding can store, becomes U+FFFD.
QString journalName(const QString& name);

} // namespace qvn

#pragma once

#include <QString>

namespace qvn {

// A name as the program shows and keeps it. Names come from the line, the network, the
// telephone system, directories and address books: a NUL is dropped (it would cut the name
// short in the engine and in the list), other control characters and line or paragraph
// separators become blanks (the list shows one line), format characters (bidi overrides and
// isolates, zero-width characters, soft hyphens) are dropped, since they turn a shown text
// around or hide parts of it, and a lone surrogate, which no encoding can store, becomes
// U+FFFD. Letters of every script stay as they are.
QString cleanName(const QString& name);

} // namespace qvn

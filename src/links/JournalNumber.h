#pragma once

#include "base/NumberTranslator.h"

namespace qvn {

// The number an outgoing call is journaled under: the dialled number (dial form) without the
// outside-line digit that the translation put in front of it. The digit is removed only when
// the translation would have added it, i.e. when the rest has at least the configured digit
// count; a number that merely starts with the same digit keeps it.
QString JournalNumber(const QString& dialled, const DialingRules& rules);

} // namespace qvn

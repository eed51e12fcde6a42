#pragma once

#include <QString>

namespace qvn {

// The dial form of what the user typed into the dial field. A text that holds no number (a
// name) gives nothing, and the user is told that only numbers are dialed.
QString typedDialForm(const QString& typed);

} // namespace qvn

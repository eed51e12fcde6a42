#pragma once

#include <QString>

namespace qvn {

// Start with the desktop session: the XDG autostart entry Quorvin.desktop.
QString autorunEntryPath();
// Writes (on) or removes (off) the one entry; throws qvn::Error when that fails.
void setAutorun(bool on, const QString& executable);

} // namespace qvn

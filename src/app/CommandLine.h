#pragma once

#include <QStringList>
#include <optional>

namespace qvn {

// The administrator's commands that run without the window: `--version` and
// `--translate TEXT`. Returns the exit code when `arguments` (without the program name) are
// such a command, nothing when the program is to start normally.
std::optional<int> runCommandLineTool(const QStringList& arguments);

} // namespace qvn

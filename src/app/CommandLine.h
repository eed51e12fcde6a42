#pragma once

#include <QStringList>
#include <optional>

namespace qvn {

// The commands that run without the window: `--help`, `--version`, `--translate TEXT` and
// `--search TEXT` (`--dial-selection` and `--alarm` are main's, ShortcutCommands.h); any
// other option is an error (exit code 2). Returns the exit code when `arguments` (without the
// program name) start with an option, nothing when the program is to start normally (no
// arguments, or a number to dial).
std::optional<int> runCommandLineTool(const QStringList& arguments);

} // namespace qvn

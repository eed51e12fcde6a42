#pragma once

#include <QString>

namespace qvn {

// The places on disk the program uses.
namespace paths {

// Shared program-data folder: $QUORVIN_PROGRAMDATA, else /var/lib/Holmbrek when it exists or can
// be made and is writable, else <XDG data>/Holmbrek/ProgramData. Does not create anything except
// while probing /var/lib/Holmbrek.
QString programDataDir();
// True when the program-data folder fell back to the per-user place (the user is told once).
bool programDataIsPerUser();
// The home path of the roaming application-data folder ($XDG_DATA_HOME).
QString homePath();
// The default per-user data folder: <home path>/Holmbrek.
QString defaultUserDataDir();
// The per-user runtime folder for the lock file and local sockets (RuntimeFolder); empty when
// none can be used.
QString runtimeDir();

} // namespace paths

enum class DirectoryMode { Relative = 0, Absolute = 1 };

// The data directory for a stored directory text. "Absolut": the text itself. "Relativ": the
// current home path, a separator, and the stored text less as many leading characters as the
// home path plus separator has, so a folder under another user's home moves to this user's home.
QString computeDataDir(const QString& stored, DirectoryMode mode, const QString& homePath);

} // namespace qvn

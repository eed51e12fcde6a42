#pragma once

#include <QString>

namespace qvn {

// Where the program's file dialogs start: the folder of the file the user chose last, else the
// user's home. A folder that holds the call journal is never a start folder: a file dialog
// reads the files it lists, and closing a file the process opened drops SQLite's locks on it.
namespace filedialogfolder {

QString start();
// Notes the file (or folder) the user chose in a file dialog.
void chosen(const QString& path);

} // namespace filedialogfolder

} // namespace qvn

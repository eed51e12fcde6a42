/*
 * Remembers one folder for the life of the process: chosen() writes it, and start() checks it
 * again at each call before offering it.
 */
#include "base/FileDialogFolder.h"

#include <QDir>
#include <QFileInfo>

namespace qvn::filedialogfolder {

namespace {
QString& lastFolder() {
    static QString folder;
    return folder;
}

bool holdsJournal(const QString& folder) {
    return QFileInfo::exists(QDir(folder).filePath(QStringLiteral("DbQVN.sqlite")));
}
} // namespace

QString start() {
    const QString& last = lastFolder();
    if (!last.isEmpty() && QFileInfo(last).isDir() && !holdsJournal(last))
        return last;
    return QDir::homePath();
}

void chosen(const QString& path) {
    const QFileInfo chosenPath(path);
    // A file is stored as its parent folder, and so is a path that does not exist.
    lastFolder() = chosenPath.isDir() ? chosenPath.absoluteFilePath() : chosenPath.absolutePath();
}

} // namespace qvn::filedialogfolder

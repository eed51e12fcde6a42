/*
 * Derives a MIME type from the file name and takes its theme icon, else the generic theme icon,
 * else the plain file icon; folders skip the lookup.
 */
#include "widgets/FileNameIcons.h"

#include <QFileInfo>

namespace qvn {

QMimeType FileNameIcons::mimeOf(const QFileInfo& info) const {
    // MatchExtension keeps the database from opening the file to look at its content.
    return m_mimes.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
}

QIcon FileNameIcons::icon(const QFileInfo& info) const {
    if (info.isDir())
        return QFileIconProvider::icon(Folder);
    const QMimeType mime = mimeOf(info);
    QIcon themed = QIcon::fromTheme(mime.iconName());
    if (themed.isNull())
        themed = QIcon::fromTheme(mime.genericIconName());
    return themed.isNull() ? QFileIconProvider::icon(File) : themed;
}

QString FileNameIcons::type(const QFileInfo& info) const {
    // folders, drives and links are named without reading anything
    if (info.isDir() || info.isSymLink())
        return QFileIconProvider::type(info);
    return mimeOf(info).comment();
}

} // namespace qvn

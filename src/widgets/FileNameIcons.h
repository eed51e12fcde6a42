#pragma once

#include <QFileIconProvider>
#include <QMimeDatabase>

namespace qvn {

// The icons and type names of a file dialog's files, judged by the file names alone. Qt's own
// provider reads a file whose name does not tell its type (a journal's "-wal" and "-shm"), and
// closing the file it read drops every POSIX lock the process holds on it: SQLite's locks of
// the open journal.
class FileNameIcons : public QFileIconProvider {
public:
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;

private:
    QMimeType mimeOf(const QFileInfo& info) const;

    QMimeDatabase m_mimes;
};

} // namespace qvn

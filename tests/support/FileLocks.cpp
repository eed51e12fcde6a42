/*
 * Finds the locks by matching the inode number and process id of each line in /proc/locks. When
 * the file or /proc/locks can't be read, the list holds one text saying so instead of a lock.
 */
#include "FileLocks.h"

#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace qvn::test {

QStringList heldLocks(const QString& path, qint64 pid) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {QStringLiteral("no file")};
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return {QStringLiteral("no /proc/locks")};
    const QString inode = QString::number(quint64(st.st_ino));
    const QString holder = QString::number(pid ? pid : qint64(::getpid()));
    QStringList held;
    // "4: POSIX  ADVISORY  READ 6805 fe:00:11207797 1073741826 1073742335"
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QStringList f = QString::fromLatin1(line).simplified().split(u' ');
        // In the sample line, f.at(5) is "fe:00:11207797" and its section from 2 on is the inode
        // "11207797". A waiting lock has an extra "->" field, so the size test drops it.
        if (f.size() == 8 && f.at(1) == u"POSIX" && f.at(4) == holder &&
            f.at(5).section(u':', 2) == inode)
            held << f.at(3) + u' ' + f.at(6) + u'-' + f.at(7);
    }
    held.sort();
    return held;
}

} // namespace qvn::test

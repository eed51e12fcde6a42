#include "data/DamagedFileCopy.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace qvn {

namespace {
// The log goes with the file under the name SQLite looks for, so the copy opens as found.
const QString WalSuffix = QStringLiteral("-wal");

// Reads the file through a descriptor of its own that stays open for the rest of the run:
// closing any descriptor of a file drops every POSIX lock the process holds on it, SQLite's
// locks of the journal's open connections included (QFile::copy would close its own).
bool copyKeepingLocks(const QString& from, const QString& to) {
    const int source = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return false;
    QFile target(to);
    // a new file only: an existing one is never replaced
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (off_t offset = 0;;) {
        const ssize_t got = ::pread(source, buffer.data(), size_t(buffer.size()), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || (got > 0 && target.write(buffer.constData(), got) != got)) {
            target.remove();
            return false;
        }
        if (got == 0)
            return target.flush();
        offset += got;
    }
}

bool copyWithLog(const QString& from, const QString& to) {
    if (!copyKeepingLocks(from, to))
        return false;
    if (QFileInfo::exists(from + WalSuffix) &&
        !copyKeepingLocks(from + WalSuffix, to + WalSuffix)) {
        QFile::remove(to);
        return false;
    }
    return true;
}
} // namespace

QString keepDamagedCopy(const QString& filePath) {
    const QFileInfo file(filePath);
    if (!file.isFile())
        return {};
    const QString stem = file.absolutePath() + u'/' + file.completeBaseName() +
                         QStringLiteral("-beschaedigt-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString suffix = file.suffix().isEmpty() ? QString() : u'.' + file.suffix();
    for (int n = 1; n < 1000; ++n) {
        const QString copy = stem + (n > 1 ? QStringLiteral("-%1").arg(n) : QString()) + suffix;
        if (QFileInfo::exists(copy) || QFileInfo::exists(copy + WalSuffix))
            continue;
        return copyWithLog(filePath, copy) ? copy : QString();
    }
    return {};
}

} // namespace qvn

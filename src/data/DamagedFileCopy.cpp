#include "data/DamagedFileCopy.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace qvn {

namespace {
// The log goes with the file under the name SQLite looks for, so the copy opens as found.
const QString WalSuffix = QStringLiteral("-wal");

bool copyWithLog(const QString& from, const QString& to) {
    // QFile::copy never replaces an existing file.
    if (!QFile::copy(from, to))
        return false;
    if (QFile::exists(from + WalSuffix) && !QFile::copy(from + WalSuffix, to + WalSuffix)) {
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
        if (QFile::exists(copy) || QFile::exists(copy + WalSuffix))
            continue;
        return copyWithLog(filePath, copy) ? copy : QString();
    }
    return {};
}

} // namespace qvn

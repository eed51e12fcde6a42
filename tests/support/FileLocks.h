#pragma once

#include <QStringList>

namespace qvn::test {

// The POSIX locks the process (this one when 0) holds on the file, each as its kind and byte
// range ("READ 1073741826-1073742335"), sorted, read from /proc/locks.
QStringList heldLocks(const QString& path, qint64 pid = 0);

} // namespace qvn::test

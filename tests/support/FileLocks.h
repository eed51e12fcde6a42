#pragma once

#include <QStringList>

namespace qvn::test {

// The POSIX locks this process holds on the file, each as its kind and byte range
// ("READ 1073741826-1073742335"), sorted, read from /proc/locks.
QStringList heldLocks(const QString& path);

} // namespace qvn::test

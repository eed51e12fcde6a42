#pragma once

#include <QString>

namespace qvn {

// Keeps a damaged database file as it was found, for whoever repairs it: copies the file and
// its write-ahead log beside it as "<name>-beschaedigt-<date>-<time>[-n].<suffix>", never over
// an earlier copy. Returns the copy's path, empty when no copy could be made.
QString keepDamagedCopy(const QString& filePath);

} // namespace qvn

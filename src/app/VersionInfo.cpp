/*
 * Fills the version record from fixed texts and QUORVIN_VERSION; the engine version is asked of
 * the SQLite library in use at run time, not taken from its header.
 */
#include "app/VersionInfo.h"

#include <sqlite3.h>

namespace qvn {

VersionInfo versionInfo() {
    VersionInfo v;
    v.company = QStringLiteral("Holmbrek");
    v.fileDescription = QStringLiteral("Quorvin");
    v.comments = QStringLiteral("Telefonie am Arbeitsplatz");
    v.fileVersion = QStringLiteral(QUORVIN_VERSION);
    v.legalCopyright = QStringLiteral("© 2026 Holmbrek");
    v.engineVersion = QStringLiteral("SQLite ") + QString::fromLatin1(sqlite3_libversion());
    return v;
}

} // namespace qvn

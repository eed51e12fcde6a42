#pragma once

#include <QString>

namespace qvn {

// The program's version record.
struct VersionInfo {
    QString company;
    QString fileDescription;
    QString comments; // the second entry shown beside the description
    QString fileVersion;
    QString legalCopyright;
    QString engineVersion; // the database engine's version
};

VersionInfo versionInfo();

} // namespace qvn

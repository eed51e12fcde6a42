/*
 * Chooses the folders for shared data, per-user data and runtime files, and moves a stored
 * directory under a given home path. The program-data choice is made once, by the first call that
 * asks for the folder or its per-user flag, and is then kept for the process, so both answers come
 * from the same decision. The other paths are worked out anew on each call.
 */
#include "base/AppPaths.h"

#include "base/RuntimeFolder.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace qvn {
namespace paths {

namespace {
bool isWritableFolder(const QString& dir) {
    if (!QDir().mkpath(dir))
        return false;
    // Opening a real file tests the write right itself; QTemporaryFile deletes the probe again
    // when it goes out of scope.
    QTemporaryFile probe(dir + QStringLiteral("/.probe-XXXXXX"));
    return probe.open();
}

struct ProgramData {
    QString dir;
    bool perUser = false;
};

ProgramData resolveProgramData() {
    const QString fromEnv = qEnvironmentVariable("QUORVIN_PROGRAMDATA");
    // An override is taken without a probe and counts as shared, wherever it points.
    if (!fromEnv.isEmpty())
        return {QDir::cleanPath(fromEnv), false};
    const QString system = QStringLiteral("/var/lib/Holmbrek");
    if (isWritableFolder(system))
        return {system, false};
    return {homePath() + QStringLiteral("/Holmbrek/ProgramData"), true};
}

const ProgramData& programData() {
    static const ProgramData resolved = resolveProgramData();
    return resolved;
}
} // namespace

QString programDataDir() {
    return programData().dir;
}

bool programDataIsPerUser() {
    return programData().perUser;
}

QString homePath() {
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString defaultUserDataDir() {
    return homePath() + QStringLiteral("/Holmbrek");
}

QString runtimeDir() {
    return RuntimeFolder::find().path();
}

} // namespace paths

QString computeDataDir(const QString& stored, DirectoryMode mode, const QString& homePath) {
    if (mode == DirectoryMode::Absolute)
        return stored;
    const QString prefix = homePath + QLatin1Char('/');
    // With the home path "/home/bob" the prefix has 10 characters, so a stored "/home/eva/Data"
    // gives "/home/bob/Data". A stored text no longer than the prefix leaves the prefix alone.
    return prefix + stored.mid(prefix.size());
}

} // namespace qvn

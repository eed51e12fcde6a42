#include "base/RuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QSysInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace qvn {

namespace {
constexpr mode_t PrivateMode = S_IRWXU;

enum class Links { Follow, Refuse };

// Empty when `dir` is a folder of this user that nobody else may enter; else what is wrong with
// it, as the end of a German sentence beginning with "er".
QString privateFolderProblem(const QString& dir, Links links) {
    const QByteArray name = QFile::encodeName(dir);
    struct stat info = {};
    const int rc =
        links == Links::Follow ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info);
    if (rc != 0)
        return QStringLiteral("existiert nicht");
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("ist kein Ordner");
    if (info.st_uid != ::geteuid())
        return QStringLiteral("gehört einem anderen Benutzer");
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return QStringLiteral("ist auch für andere Benutzer zugänglich (Rechte %1 statt 0700)")
            .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
    if (::access(name.constData(), R_OK | W_OK | X_OK) != 0)
        return QStringLiteral("ist nicht beschreibbar");
    return {};
}

// Makes `dir` as a 0700 folder when it is missing; a folder that is there is left as it is.
void makePrivateFolder(const QString& dir) {
    const QByteArray name = QFile::encodeName(dir);
    if (::mkdir(name.constData(), PrivateMode) == 0)
        ::chmod(name.constData(), PrivateMode); // the umask may have taken bits away
}

QString unusable(const QString& dir, const QString& why) {
    return QStringLiteral("Der Laufzeitordner %1 ist nicht nutzbar: er %2. Quorvin kann nicht "
                          "starten.")
        .arg(dir, why);
}
} // namespace

RuntimeFolder RuntimeFolder::find() {
    RuntimeFolder folder;
    const QString inherited = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!inherited.isEmpty()) {
        const QString why = privateFolderProblem(inherited, Links::Follow);
        if (why.isEmpty())
            folder.m_path = QDir::cleanPath(inherited);
        else
            folder.m_problem = unusable(inherited + QStringLiteral(" (XDG_RUNTIME_DIR)"), why);
        return folder;
    }
    // In the shared temporary folder anyone may have made the folder first: only our own 0700
    // folder (not a link to one) will do.
    const QString shared = QDir::tempPath() + QStringLiteral("/quorvin-%1").arg(::geteuid());
    makePrivateFolder(shared);
    if (privateFolderProblem(shared, Links::Refuse).isEmpty()) {
        folder.m_path = shared;
        return folder;
    }
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                          QStringLiteral("/Holmbrek");
    const QString own = cache + QStringLiteral("/runtime-") + QSysInfo::machineHostName();
    QDir().mkpath(cache);
    makePrivateFolder(own);
    if (const QString why = privateFolderProblem(own, Links::Refuse); why.isEmpty())
        folder.m_path = own;
    else
        folder.m_problem = unusable(own, why);
    return folder;
}

} // namespace qvn

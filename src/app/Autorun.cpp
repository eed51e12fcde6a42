/*
 * Creates or deletes a desktop entry in the user's autostart folder so that the session starts the
 * given executable. Switching on rewrites the whole entry, which also takes over a changed path;
 * switching off an absent entry is no error. A failed delete, open or commit is thrown as Error.
 */
#include "app/Autorun.h"

#include "base/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace qvn {

namespace {
// Quotes a path for the Exec key of a desktop entry.
QString quotedExec(const QString& path) {
    QString quoted = path;
    // The backslash must come first, or the ones put before the other characters would be doubled
    // here as well. After the second pass a$b has become a\\$b, and a single backslash has become
    // four.
    for (const char* special : {"\\", "\"", "`", "$"})
        quoted.replace(QLatin1String(special), QLatin1String("\\") + QLatin1String(special));
    // The desktop-entry string type escapes backslashes once more.
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
} // namespace

QString autorunEntryPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/Quorvin.desktop");
}

void setAutorun(bool on, const QString& executable) {
    const QString path = autorunEntryPath();
    if (!on) {
        if (QFile::exists(path) && !QFile::remove(path))
            throw Error(
                QStringLiteral("Autostart-Eintrag kann nicht entfernt werden: %1").arg(path));
        return;
    }
    // The result is not tested: without the folder, the open below fails and throws.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        throw Error(
            QStringLiteral("Autostart-Eintrag kann nicht geschrieben werden: %1").arg(path));
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Quorvin\n"
                                         "Comment=Telefonie am Arbeitsplatz\n"
                                         "Exec=%1\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(quotedExec(executable));
    // QSaveFile collects the text in a temporary file; a failed write makes commit fail and leaves
    // an old entry as it was.
    file.write(entry.toUtf8());
    if (!file.commit())
        throw Error(
            QStringLiteral("Autostart-Eintrag kann nicht geschrieben werden: %1").arg(path));
}

} // namespace qvn

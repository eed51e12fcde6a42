/*
 * Writes a fixed set of start-up choices into the persistent QSettings store, replacing earlier
 * values under the same keys, then creates the data folder that one of them names.
 */
#include "StoredTapiDevice.h"

#include "base/AppPaths.h"

#include <QDir>
#include <QSettings>

namespace qvn::test {

void storeTapiDevice() {
    QSettings stored(QStringLiteral("Holmbrek"), QStringLiteral("Quorvin"));
    stored.setValue("Main/CBDeviceSteuerung/ItemIndex", 0);
    stored.setValue("LocalSettings/CBTapiLine/ItemIndex", 0);
    stored.setValue("Settings/CBFirstStartup/Checked", false);
    stored.setValue("Settings/EdiDirectoryDB/Text", paths::defaultUserDataDir());
    stored.setValue("Settings/RGDirectoryDB/ItemIndex", 1);
    QDir().mkpath(paths::defaultUserDataDir());
}

} // namespace qvn::test

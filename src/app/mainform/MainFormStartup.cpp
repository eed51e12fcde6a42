// The controller's start-up: creation event, first start, and the timed chain after the data
// store is ready.
#include "app/mainform/TMainForm.h"

#include "app/HotkeyBinding.h"
#include "app/SingleInstance.h"
#include "app/TrayMenu.h"
#include "app/VersionInfo.h"
#include "app/settings/PageDatabase.h"
#include "app/settings/PageInfo.h"
#include "app/settings/PageUserSettings.h"
#include "base/AppPaths.h"
#include "base/Error.h"
#include "base/Prompter.h"
#include "links/DeviceLinks.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace qvn {

// main() calls this after connecting the call window and the single-instance signals, so requests
// that arrive after listen() find their receivers. An error in one step skips the steps after it.
void TMainForm::creationEvent() {
    guarded([this] {
        fillVersionTexts();
        // main() later finds the window opened here still visible and brings it in front of the
        // call window.
        if (settings().isFirstStart()) {
            pages.userSettings->CBFirstStartup->setChecked(false);
            showSettings();
        }
        if (instance)
            instance->listen();
        links->TimActivateDevice->start();
        if (const QString why = hotkeys->unavailableReason(); !why.isEmpty())
            hint(why);
        if (paths::programDataIsPerUser())
            hint(QStringLiteral("Der gemeinsame Programmdaten-Ordner /var/lib/Holmbrek ist nicht "
                                "beschreibbar. Quorvin verwendet %1.")
                     .arg(paths::programDataDir()));
    });
}

void TMainForm::fillVersionTexts() {
    const VersionInfo v = versionInfo();
    pages.info->LabCompany->setText(v.company);
    pages.info->LabDescription->setText(v.fileDescription + QStringLiteral(" [") + v.comments +
                                        QLatin1Char(']'));
    pages.info->LabVersion->setText(v.fileVersion);
    pages.info->LabCopyright->setText(v.legalCopyright);
    pages.info->LabDatabase->setText(v.engineVersion);
    // A description "Phone" with version "1.2" gives the caption "Phone [1.2]".
    const QString caption =
        v.fileDescription + QStringLiteral(" [") + v.fileVersion + QLatin1Char(']');
    tray->setCaption(caption);
}

// The first start chooses and makes the per-user data folder and makes the shared program-data
// folder. A data folder that cannot be made is told by the data store, which tries it again
// as it opens the journal.
void TMainForm::prepareFirstStart() {
    const QString dataFolder = QDir(paths::defaultUserDataDir()).absolutePath();
    QDir().mkpath(dataFolder);
    // the process's current folder stays: a file dialog opened without a start folder would
    // list the journal's files, and a file the process opens and closes there drops SQLite's
    // locks on it
    pages.database->EdiDirectoryDB->setText(dataFolder);
    if (!QDir().mkpath(paths::programDataDir()))
        throw Error(QStringLiteral("Der Ordner %1 kann nicht angelegt werden.")
                        .arg(paths::programDataDir()));
}

// The late steps run one second after the first idle moment that follows the preparation.
void TMainForm::dataStorePrepared() {
    // The timer's handler, set up in the constructor, starts the forwarding, the light and the
    // colleagues.
    TimAfterInitApp->setInterval(1000);
    IdleStartFlag = true;
    // A zero timeout fires once the waiting events are handled. If the preparation is reported
    // twice before that, two shots are pending: the first clears the flag and starts the timer,
    // the second finds the flag cleared and returns.
    QTimer::singleShot(0, this, [this] {
        if (!IdleStartFlag)
            return;
        IdleStartFlag = false;
        TimAfterInitApp->start();
    });
}

} // namespace qvn

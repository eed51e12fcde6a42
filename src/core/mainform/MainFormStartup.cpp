// The controller's start-up: creation event, first start, and the timed chain after the data
// store is ready.
#include "core/mainform/TMainForm.h"

#include "core/AppPaths.h"
#include "core/Error.h"
#include "core/Prompter.h"
#include "core/SingleInstance.h"
#include "core/VersionInfo.h"
#include "core/hotkeys/GlobalHotkeys.h"
#include "core/settings/PageDatabase.h"
#include "core/settings/PageInfo.h"
#include "core/settings/PageUserSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSystemTrayIcon>
#include <QTimer>

namespace qvn {

// Needs the finished constructor: the menu, both timers and the hotkey layer are used here.
void TMainForm::creationEvent() {
    guarded([this] {
        fillVersionTexts();
        if (isFirstStart()) {
            // Cleared only now because restoreSettings asks isFirstStart() twice during
            // construction, for the folders and for the administrator marker. Clearing it earlier
            // would skip the first-start path.
            pageUserSettings->CBFirstStartup->setChecked(false);
            showSettings();
        }
        if (instance)
            instance->listen();
        // The constructor gave this timer an interval of 3000 ms, so TimActivateDeviceTimer is
        // first called about three seconds from here.
        TimActivateDevice->start();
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
    pageInfo->LabCompany->setText(v.company);
    pageInfo->LabDescription->setText(v.fileDescription + QStringLiteral(" [") + v.comments +
                                      QLatin1Char(']'));
    pageInfo->LabVersion->setText(v.fileVersion);
    pageInfo->LabCopyright->setText(v.legalCopyright);
    pageInfo->LabDatabase->setText(v.engineVersion);
    // The menu caption and the tray tooltip share one text: description "Abc" and version "1.2"
    // give "Abc [1.2]".
    const QString caption =
        v.fileDescription + QStringLiteral(" [") + v.fileVersion + QLatin1Char(']');
    PUCaption->setText(caption);
    TrayIcon->setToolTip(caption);
}

// The first start chooses the per-user data folder and makes the shared program-data folder.
void TMainForm::prepareFirstStart() {
    const QString dataFolder = paths::defaultUserDataDir();
    if (!QDir().mkpath(dataFolder))
        throw Error(QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(dataFolder));
    // Changes the working directory of the whole process, so relative paths resolve against the
    // data folder from here on. The edit then takes the absolute path that Qt reports back.
    QDir::setCurrent(dataFolder);
    pageDatabase->EdiDirectoryDB->setText(QDir::currentPath());
    if (!QDir().mkpath(paths::programDataDir()))
        throw Error(QStringLiteral("Der Ordner %1 kann nicht angelegt werden.")
                        .arg(paths::programDataDir()));
}

// The late steps run one second after the first idle moment that follows the preparation.
void TMainForm::dataStorePrepared() {
    // IdleStartFlag folds repeated calls into one start. If this runs twice before the event loop
    // is idle, two zero timers are queued: the first clears the flag and starts the 1000 ms timer,
    // the second finds it false and returns.
    TimAfterInitApp->setInterval(1000);
    IdleStartFlag = true;
    QTimer::singleShot(0, this, [this] {
        if (!IdleStartFlag)
            return;
        IdleStartFlag = false;
        TimAfterInitApp->start();
    });
}

void TMainForm::TimAfterInitAppTimer() {
    TimAfterInitApp->stop();
    Q_EMIT lateStartUpDone();
}

} // namespace qvn

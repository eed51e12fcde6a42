// The settings window's own behaviour: OK / Übernehmen / Abbrechen, the storage switch,
// autorun, styles and the database folder.
#include "core/mainform/TMainForm.h"

#include "core/AdminMarker.h"
#include "core/AppPaths.h"
#include "core/Autorun.h"
#include "core/DataStoreControl.h"
#include "core/Error.h"
#include "core/Prompter.h"
#include "core/Styles.h"
#include "core/settings/PageBusylight.h"
#include "core/settings/PageDatabase.h"
#include "core/settings/PageInfo.h"
#include "core/settings/PageTethering.h"
#include "core/settings/PageUserSettings.h"
#include "core/widgets/RadioGroup.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>

namespace qvn {

// Runs in the constructor after restoreSettings. The check boxes and combo boxes are wired through
// clicked and activated, which Qt emits for user action only, so values set from code do not
// switch the storage, change autorun or claim a hotkey.
void TMainForm::connectControls() {
    PageUserSettings* user = pageUserSettings;
    connect(ButApply, &QPushButton::clicked, this, &TMainForm::apply);
    connect(ButOK, &QPushButton::clicked, this, &TMainForm::ok);
    connect(ButCancel, &QPushButton::clicked, this, &TMainForm::cancel);
    connect(user->CBDeviceLocalSettingsForAll, &QCheckBox::clicked, this, [this](bool checked) {
        guarded([this, checked] { stores.setSharedForAll(checked); });
    });
    connect(user->CBWinRun, &QCheckBox::clicked, this, [](bool checked) {
        guarded([checked] { setAutorun(checked, QCoreApplication::applicationFilePath()); });
    });
    // styleApplied goes out only when guarded returns true, so listeners do not react to a style
    // that could not be applied.
    connect(user->StyleComboBox, &QComboBox::activated, this, [this, user] {
        if (guarded([user] { applyStyle(user->StyleComboBox->currentText()); }))
            Q_EMIT styleApplied();
    });
    connect(user->CBHotKey, &QComboBox::activated, this,
            [this](int index) { guarded([this, index] { chooseDialKey(index); }); });
    connect(pageTethering->CBAlarmKey, &QComboBox::activated, this,
            [this](int index) { guarded([this, index] { chooseAlarmKey(index); }); });
    // The button belongs to the Busylight page alone. buildWindow hides it, and each tab change
    // decides again.
    connect(PCSettings, &QTabWidget::currentChanged, this,
            [this] { ButEigenschaften->setVisible(PCSettings->currentWidget() == pageBusylight); });
    connect(pageInfo->ButUpdate, &QPushButton::clicked, this, [] {
        info(QStringLiteral("Updates für Quorvin werden über die Paketverwaltung des Systems "
                            "installiert."));
    });
    connect(pageDatabase->ButSelectFolder, &QPushButton::clicked, this,
            [this] { guarded([this] { chooseDatabaseFolder(); }); });
    connect(pageDatabase->ActOpenFolder, &QAction::triggered, this,
            [this] { guarded([this] { openDatabaseFolder(); }); });
    connect(pageDatabase->ActOpenDatabase, &QAction::triggered, this, [this] {
        if (dataStore)
            guarded([this] { dataStore->startLogIn(); });
    });
    connect(pageDatabase->RGDirectoryDB, &TRadioGroup::itemIndexChanged, this,
            [this] { guarded([this] { updateDataDir(); }); });
}

// The order matters: an Error for the folder skips the storing and settingsApplied. EdiKey must
// hold the encoded state of CBAdmin before storeAll runs, because readAdminMarker sets the check
// box from that text at the next start.
void TMainForm::apply() {
    guarded([this] {
        if (!QDir().mkpath(paths::programDataDir()))
            throw Error(QStringLiteral("Der Ordner %1 kann nicht angelegt werden.")
                            .arg(paths::programDataDir()));
        pageUserSettings->EdiKey->setText(
            adminMarker::encode(pageUserSettings->CBAdmin->isChecked()));
        stores.storeAll(this, credentials);
        Q_EMIT settingsApplied();
    });
}

// close() ends in closeEvent, which only hides the window while the quit flag is 0, so OK leaves
// the program running.
void TMainForm::ok() {
    apply();
    close();
}

// Nothing is reverted: the changed values stay in effect until the end, unstored.
void TMainForm::cancel() {
    close();
}

// With an empty edit the dialog starts in the home folder, otherwise in the folder that dataDir()
// computes from the edit and the directory mode.
void TMainForm::chooseDatabaseFolder() {
    const QString current = pageDatabase->EdiDirectoryDB->text();
    const QString start = current.isEmpty() ? paths::homePath() : dataDir();
    const auto folder =
        prompter().pickFolder(QStringLiteral("Datenbankverzeichnis auswählen ..."), start);
    // A cancelled dialog leaves the edit and the data store as they were.
    if (!folder)
        return;
    pageDatabase->EdiDirectoryDB->setText(QDir(*folder).absolutePath());
    // The data store must know the new folder before startLogIn, or the login would still use the
    // previous one.
    updateDataDir();
    if (dataStore && confirm(QStringLiteral("Verbindung zu Datenbank herstellen?")))
        dataStore->startLogIn();
}

// Opens the computed folder, which need not equal the text in the edit.
void TMainForm::openDatabaseFolder() {
    QDesktopServices::openUrl(QUrl::fromLocalFile(dataDir()));
}

} // namespace qvn

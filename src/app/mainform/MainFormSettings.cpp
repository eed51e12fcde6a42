// The settings window's own behaviour: OK / Übernehmen / Abbrechen, the storage switch,
// autorun, styles and the database folder.
#include "app/mainform/TMainForm.h"

#include "app/AdminMarker.h"
#include "app/Autorun.h"
#include "app/DataStoreControl.h"
#include "app/settings/PageBusylight.h"
#include "app/settings/PageDatabase.h"
#include "app/settings/PageInfo.h"
#include "app/settings/PageUserSettings.h"
#include "base/AppPaths.h"
#include "base/Error.h"
#include "base/Prompter.h"
#include "data/RetentionSetting.h"
#include "widgets/RadioGroup.h"
#include "widgets/Styles.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>

namespace qvn {

namespace {
// Both sides end in a slash, so only whole folder names match: with the home path /home/a, the
// folders /home/a/db and /home/a itself count as below it, but /home/ab does not.
bool isBelowHome(const QString& folder) {
    const QString home = QDir(paths::homePath()).absolutePath() + QLatin1Char('/');
    return (folder + QLatin1Char('/')).startsWith(home);
}
} // namespace

void TMainForm::connectControls() {
    PageUserSettings* user = pages.userSettings;
    connect(ButApply, &QPushButton::clicked, this, &TMainForm::apply);
    connect(ButOK, &QPushButton::clicked, this, &TMainForm::ok);
    connect(ButCancel, &QPushButton::clicked, this, &TMainForm::cancel);
    // clicked, unlike toggled, stays silent on setChecked(), so only the user's own click switches
    // the store. The same holds for activated on the style box below.
    connect(user->CBDeviceLocalSettingsForAll, &QCheckBox::clicked, this, [this](bool checked) {
        guarded([this, checked] { stores.setSharedForAll(checked); });
    });
    connect(user->CBWinRun, &QCheckBox::clicked, this, [](bool checked) {
        guarded([checked] { setAutorun(checked, QCoreApplication::applicationFilePath()); });
    });
    connect(user->StyleComboBox, &QComboBox::activated, this, [this, user] {
        // styleApplied goes out only when applyStyle() ended without an error; the call window
        // renews its button images on it.
        if (guarded([user] { applyStyle(user->StyleComboBox->currentText()); }))
            Q_EMIT styleApplied();
    });
    connect(pages.database->ButSelectFolder, &QPushButton::clicked, this,
            [this] { guarded([this] { chooseDatabaseFolder(); }); });
    connect(pages.database->ActOpenFolder, &QAction::triggered, this,
            [this] { guarded([this] { openDatabaseFolder(); }); });
    connect(pages.database->ActOpenDatabase, &QAction::triggered, this, [this] {
        if (dataStore)
            guarded([this] { dataStore->startLogIn(); });
    });
    // checked as the user types; a restored value is not
    QLineEdit* retention = pages.database->EdiBestandAnzahlTage;
    connect(retention, &QLineEdit::textEdited, this, [retention](const QString& text) {
        if (!validateRetentionDaysField(text))
            retention->setFocus();
    });
    // The same folder text means another place in the other mode, so the data directory is passed
    // on again.
    connect(pages.database->RGDirectoryDB, &TRadioGroup::itemIndexChanged, this,
            [this] { guarded([this] { updateDataDir(); }); });
}

// The steps build on each other: the program-data folder must exist and EdiKey must hold the
// marker before storeAll() writes the values. An error in one step skips the rest, including
// settingsApplied.
void TMainForm::apply() {
    guarded([this] {
        if (!QDir().mkpath(paths::programDataDir()))
            throw Error(QStringLiteral("Der Ordner %1 kann nicht angelegt werden.")
                            .arg(paths::programDataDir()));
        // Counterpart of readAdminMarker(), which turns this text back into the state of CBAdmin.
        pages.userSettings->EdiKey->setText(
            adminMarker::encode(pages.userSettings->CBAdmin->isChecked()));
        stores.storeAll(this, credentials);
        Q_EMIT settingsApplied();
    });
}

// close() ends in closeEvent(), which only hides the window as long as the program is not
// quitting.
void TMainForm::ok() {
    apply();
    close();
}

// Nothing is reverted: the changed values stay in effect until the end, unstored.
void TMainForm::cancel() {
    close();
}

// Only keys no control took arrive here: a multi-line text keeps its Enter.
void TMainForm::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        (focused && focused->isEnabled() ? focused : ButOK)->click();
        break;
    }
    case Qt::Key_Escape:
        ButCancel->click();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

// With an empty folder field the picker opens at the home path, else at the data directory in use.
// Cancelling it changes nothing. Example with "Relativ" and the home path /home/a: picking
// /home/a/db keeps the mode, while picking /srv/db gives a hint and switches to "Absolut".
void TMainForm::chooseDatabaseFolder() {
    const QString current = pages.database->EdiDirectoryDB->text();
    const QString start = current.isEmpty() ? paths::homePath() : settings().dataDir();
    const auto folder =
        prompter().pickFolder(QStringLiteral("Datenbankverzeichnis auswählen ..."), start);
    if (!folder)
        return;
    const QString picked = QDir(*folder).absolutePath();
    // "Relativ" keeps the part below the home path; a folder outside it has no such part and
    // would put the data elsewhere than picked, so it is kept as it is.
    TRadioGroup* mode = pages.database->RGDirectoryDB;
    if (mode->itemIndex() == int(DirectoryMode::Relative) && !isBelowHome(picked)) {
        hint(QStringLiteral("Der Ordner %1 liegt nicht in %2. Er wird als absoluter Pfad "
                            "(\"Absolut\") verwendet.")
                 .arg(picked, paths::homePath()));
        mode->setItemIndex(int(DirectoryMode::Absolute));
    }
    // The mode is settled before the text, so that updateDataDir() reads a matching pair. It has
    // to be called here because connectControls() ties only the radio group to it, not the folder
    // field.
    pages.database->EdiDirectoryDB->setText(picked);
    updateDataDir();
    // Asked last, so that a log-in already works with the new directory; without a data store the
    // question is not shown.
    if (dataStore && confirm(QStringLiteral("Verbindung zu Datenbank herstellen?")))
        dataStore->startLogIn();
}

// The folder the field names, as the user reads it: in "Relativ" mode that is not always the
// data folder (a text stored below another home path).
void TMainForm::openDatabaseFolder() {
    const QString folder = pages.database->EdiDirectoryDB->text();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        throw Error(QStringLiteral("Der Ordner %1 kann nicht geöffnet werden.").arg(folder));
}

} // namespace qvn

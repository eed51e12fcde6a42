#include "app/mainform/TMainForm.h"

#include "app/AdminMarker.h"
#include "app/AutoForward.h"
#include "app/ColleagueBinding.h"
#include "app/DataStoreControl.h"
#include "app/DevicePageBinding.h"
#include "app/HotkeyBinding.h"
#include "app/IncomingCallExtras.h"
#include "app/InfoPageBinding.h"
#include "app/ModalDialogGate.h"
#include "app/SignalLight.h"
#include "app/TrayMenu.h"
#include "app/hotkeys/GlobalHotkeys.h"
#include "app/hotkeys/SelectionReader.h"
#include "app/mainform/PageChangeRules.h"
#include "app/settings/PageAudio.h"
#include "app/settings/PageBusylight.h"
#include "app/settings/PageDatabase.h"
#include "app/settings/PageDevice.h"
#include "app/settings/PageInfo.h"
#include "app/settings/PageLocalSettings.h"
#include "app/settings/PagePhonebook.h"
#include "app/settings/PageTethering.h"
#include "app/settings/PageUserSettings.h"
#include "base/AppPaths.h"
#include "base/Prompter.h"
#include "callwindow/TCallWindowForm.h"
#include "links/DeviceLinks.h"
#include "widgets/AppIcon.h"
#include "widgets/Controls.h"
#include "widgets/Styles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace qvn {

TMainForm::TMainForm(CredentialStore& credentialStore, DataStoreControl* data,
                     SingleInstance* singleInstance, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , credentials(credentialStore)
    , dataStore(data)
    , instance(singleInstance) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Settings"));
    buildWindow();
    controllerSettings = std::make_unique<ControllerSettings>(pages);
    tray = new TrayMenu(this);
    // "&Beenden" needs no gate: the quit closes the dialogs itself.
    auto* gate = new ModalDialogGate(this);
    connect(tray, &TrayMenu::openRequested, this,
            [this, gate] { gate->run([this] { showCallWindow(); }); });
    connect(tray, &TrayMenu::settingsRequested, this,
            [this, gate] { gate->run([this] { showSettings(); }); });
    connect(tray, &TrayMenu::infoRequested, this,
            [this, gate] { gate->run([this] { showSettings(pages.info); }); });
    connect(tray, &TrayMenu::quitRequested, this, &TMainForm::quit);

    TimAfterInitApp = new QTimer(this);
    TimAfterInitApp->setObjectName(QStringLiteral("TimAfterInitApp"));
    TimAfterInitApp->setSingleShot(true);
    connect(TimAfterInitApp, &QTimer::timeout, this, [this] {
        TimAfterInitApp->stop();
        autoForward->startUp();
        light->startUp();
        if (colleagues)
            colleagues->startUp();
        Q_EMIT lateStartUpDone();
    });

    setDialingSettings(controllerSettings.get());
    restoreSettings();
    links = new DeviceLinks(*controllerSettings, this);
    links->createForStoredDevice();
    connectControls();
    devicePage = new DevicePageBinding(*pages.device, *pages.audio, *links, this);
    autoForward = new AutoForward(*pages.userSettings, *links, this);
    light = new SignalLight(
        *pages.busylight, *controllerSettings, *links,
        [this] { return dataStore ? dataStore->programDataConnection() : QString(); }, this);
    infoPage = new InfoPageBinding(*pages.info, *controllerSettings, this);
    connect(pages.phonebook, &PagePhonebook::networkWindowRequested, infoPage,
            &InfoPageBinding::showNetworkWindow);
    incomingExtras =
        new IncomingCallExtras(*links, *pages.userSettings, *pages.localSettings, this);
    setHotkeyLayer(GlobalHotkeys::create(), SelectionReader::create());
    adjustSize();
    setFixedSize(sizeHint().expandedTo(QSize(800, 560)));
}

TMainForm::~TMainForm() {
    // The pointer registered in the constructor leads to controllerSettings, which dies with this
    // object.
    setDialingSettings(nullptr);
}

void TMainForm::setCallWindow(TCallWindowForm* window) {
    callWindow = window;
    links->setCallWindow(window);
    light->setCallWindow(window);
    incomingExtras->setCallWindow(window);
    if (!window)
        return;
    connect(this, &TMainForm::styleApplied, window, &TCallWindowForm::ApplyButtonImages);
    connect(this, &TMainForm::settingsApplied, window, &TCallWindowForm::repaintStatusBar);
    connect(pages.userSettings->CBShortkey, &QComboBox::activated, window,
            [window] { window->SetEnterAction(-1); });
    connect(window, &TCallWindowForm::quitRequested, this, &TMainForm::quit);
    connect(this, &TMainForm::lateStartUpDone, window,
            [this, window] { window->lateStartUp(dataStore && dataStore->contactKeysAdded()); });
    delete colleagues;
    colleagues = new ColleagueBinding(*pages.tethering, *links, *window, this);
    colleagues->setDatabase(colleagueDb);
    connect(this, &TMainForm::helpAlarmRequested, colleagues, &ColleagueBinding::helpAlarmKey);
    connect(this, &TMainForm::settingsApplied, colleagues, &ColleagueBinding::settingsApplied);
}

// Works before or after setCallWindow(): the pointer is kept for a later binding and handed to an
// existing one.
void TMainForm::setColleagueDatabase(DbConnection* db) {
    colleagueDb = db;
    if (colleagues)
        colleagues->setDatabase(db);
}

void TMainForm::setJournal(CallJournal* journal) {
    links->setJournal(journal);
}

void TMainForm::setHotkeyLayer(std::unique_ptr<GlobalHotkeys> keys,
                               std::unique_ptr<SelectionReader> reader) {
    delete hotkeys;
    hotkeys = new HotkeyBinding(std::move(keys), std::move(reader), *pages.userSettings,
                                *pages.tethering, *controllerSettings, this);
    connect(hotkeys, &HotkeyBinding::dialRequested, links,
            qOverload<const QString&>(&DeviceLinks::dial));
    connect(hotkeys, &HotkeyBinding::alarmRequested, this, &TMainForm::helpAlarmRequested);
}

void TMainForm::buildWindow() {
    PCSettings = new QTabWidget(this);
    PCSettings->setObjectName(QStringLiteral("PCSettings"));
    // The pages are made without a parent; addTab() hands them to the tab widget, which then owns
    // them.
    pages.device = new PageDevice;
    pages.localSettings = new PageLocalSettings;
    pages.userSettings = new PageUserSettings;
    pages.database = new PageDatabase;
    pages.phonebook = new PagePhonebook;
    pages.tethering = new PageTethering;
    pages.audio = new PageAudio;
    pages.busylight = new PageBusylight;
    pages.info = new PageInfo;
    // a page another part of the program has not made yet is left out
    const auto addPage = [this](QWidget* page, const QString& caption, const QString& hint) {
        if (!page)
            return;
        const int index = PCSettings->addTab(page, caption);
        PCSettings->setTabToolTip(index, hint);
    };
    addPage(pages.device, QStringLiteral("Device"),
            QStringLiteral("Device / Schnittstelle konfigurieren"));
    addPage(pages.localSettings, QStringLiteral("Local Settings"),
            QStringLiteral("Lokale Einstellungen"));
    addPage(pages.userSettings, QStringLiteral("User Settings"),
            QStringLiteral("Benutzerdefinierte Einstellungen"));
    addPage(pages.database, QStringLiteral("Database"), QStringLiteral("Datenbank-Parameter"));
    addPage(pages.phonebook, QStringLiteral("Phonebook"),
            QStringLiteral("Phonebook intern / extern"));
    addPage(pages.tethering, QStringLiteral("Tethering"),
            QStringLiteral("Statusanzeige / Alarmierung aktivieren / bearbeiten"));
    addPage(pages.audio, QStringLiteral("Audio"), QStringLiteral("Audio-Konfiguration"));
    addPage(pages.busylight, QStringLiteral("Busylight"),
            QStringLiteral("Busylight konfigurieren"));
    addPage(pages.info, QStringLiteral("Info"), QStringLiteral("Versionsinformationen"));

    ButEigenschaften = controls::button(this, "ButEigenschaften", QStringLiteral("Eigenschaften"));
    ButOK = controls::button(this, "ButOK", QStringLiteral("OK"));
    ButOK->setDefault(true);
    ButCancel = controls::button(this, "ButCancel", QStringLiteral("Abbrechen"));
    ButApply = controls::button(this, "ButApply", QStringLiteral("Übernehmen"));
    // Made after the tabs, because adding the first tab already emits currentChanged. The rules
    // run for the first time through the addPropertiesPage() calls.
    pageRules = new PageChangeRules(*PCSettings, *ButEigenschaften, this);
    pageRules->addPropertiesPage(pages.phonebook);
    pageRules->addPropertiesPage(pages.busylight);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButEigenschaften);
    buttons->addStretch();
    buttons->addWidget(ButOK);
    buttons->addWidget(ButCancel);
    buttons->addWidget(ButApply);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PCSettings, 1);
    layout->addLayout(buttons);

    pages.userSettings->StyleComboBox->addItems(styleNames());
    // Filling an empty combo box selects its first entry; -1 keeps that from looking like the
    // user's choice.
    pages.userSettings->StyleComboBox->setCurrentIndex(-1);
    setWindowIcon(appIcon());
}

// Construction: stores first (the start-up store decides where the others are), then the
// style, first-start folders, data directory and administrator marker.
void TMainForm::restoreSettings() {
    // Two separate blocks, so that an error in the first still lets the local and user settings be
    // restored.
    guarded([this] {
        stores.restoreStartUp(this, credentials);
        stores.main.restore(this, credentials);
    });
    guarded([this] {
        stores.localSettings.restore(this, credentials);
        stores.settings.restore(this, credentials);
    });
    applyStoredStyle();
    // prepareFirstStart() fills the folder field, so the check below also holds at a first start
    // and the new folder reaches the data store.
    if (settings().isFirstStart())
        guarded([this] { prepareFirstStart(); });
    if (!pages.database->EdiDirectoryDB->text().isEmpty())
        updateDataDir();
    if (!settings().isFirstStart())
        readAdminMarker();
    pages.device->CBSip->setVisible(settings().deviceChoice() != DeviceChoice::Sip);
    // The log-in comes last because it needs both directories: updateDataDir() has passed on one,
    // and the other is set here.
    if (dataStore) {
        dataStore->setProgramDataDir(paths::programDataDir());
        dataStore->startLogIn();
    }
    pages.userSettings->ImgMailHelp->setProperty(
        "Hint", QStringLiteral("Verfügbare Platzhalter:|[Rufnummer],\r\n[Name] und [Ziel]\r\n|-1"));
    pages.userSettings->ImgMailHelp->setToolTip(
        QStringLiteral("Verfügbare Platzhalter:\n[Rufnummer],\n[Name] und [Ziel]"));
}

// Without a stored name the default style that main() applied earlier stays in effect.
void TMainForm::applyStoredStyle() {
    const QString style = settings().styleName();
    if (!style.isEmpty())
        guarded([&style] { applyStyle(style); });
}

// Not wrapped in guarded() like the steps around it: an exception here would leave the constructor
// and end the start in main().
void TMainForm::readAdminMarker() {
    pages.userSettings->CBAdmin->setChecked(
        adminMarker::decodeRequired(pages.userSettings->EdiKey->text()));
}

// The folder is worked out from the current settings, so callers set the folder text and mode
// first.
void TMainForm::updateDataDir() {
    if (dataStore)
        dataStore->setDataDir(settings().dataDir());
}

// Without a page the current tab stays. The window may be minimised or behind others, so it is
// restored, raised and activated in turn.
void TMainForm::showSettings(QWidget* page) {
    if (page)
        PCSettings->setCurrentWidget(page);
    showNormal();
    raise();
    activateWindow();
}

// The tray entry exists from construction on, so it can be used before a call window is set.
void TMainForm::showCallWindow() {
    if (callWindow)
        callWindow->bringToFront();
}

} // namespace qvn

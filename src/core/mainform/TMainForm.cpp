/*
 * Builds the settings window and brings the program into its stored state, with the page controls
 * themselves holding the live settings. The constructor creates the widgets and the tray first,
 * restores the stored values into them, creates the device links and only then connects the
 * controls and hotkeys. The getters read the controls afresh on each call, so an edit counts
 * before it is stored. Closing normally hides the window; once the quit flag is set, the same
 * event runs the orderly shutdown.
 */
#include "core/mainform/TMainForm.h"

#include "callwindow/TCallWindowForm.h"
#include "core/AdminMarker.h"
#include "core/AppPaths.h"
#include "core/DataStoreControl.h"
#include "core/Prompter.h"
#include "core/Styles.h"
#include "core/hotkeys/GlobalHotkeys.h"
#include "core/hotkeys/SelectionReader.h"
#include "core/settings/PageAudio.h"
#include "core/settings/PageBusylight.h"
#include "core/settings/PageDatabase.h"
#include "core/settings/PageDevice.h"
#include "core/settings/PageInfo.h"
#include "core/settings/PageLocalSettings.h"
#include "core/settings/PageTethering.h"
#include "core/settings/PageUserSettings.h"
#include "core/widgets/Controls.h"
#include "core/widgets/RadioGroup.h"
#include "links/DeviceLink.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace qvn {

// The data store and the single-instance object may be null and are tested before use; the
// credential store is a reference and must outlive the window.
TMainForm::TMainForm(CredentialStore& credentialStore, DataStoreControl* data,
                     SingleInstance* singleInstance, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , credentials(credentialStore)
    , dataStore(data)
    , instance(singleInstance) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Settings"));
    buildWindow();
    buildTray();

    TimAfterInitApp = new QTimer(this);
    TimAfterInitApp->setObjectName(QStringLiteral("TimAfterInitApp"));
    // One timeout per start, so the late start-up steps do not repeat.
    TimAfterInitApp->setSingleShot(true);
    connect(TimAfterInitApp, &QTimer::timeout, this,
            [this] { guarded([this] { TimAfterInitAppTimer(); }); });
    TimActivateDevice = new QTimer(this);
    TimActivateDevice->setObjectName(QStringLiteral("TimActivateDevice"));
    TimActivateDevice->setInterval(3000);
    connect(TimActivateDevice, &QTimer::timeout, this,
            [this] { guarded([this] { TimActivateDeviceTimer(); }); });

    // Hands out a pointer to this object, which the destructor takes back so that it cannot
    // dangle.
    setDialingSettings(this);
    restoreSettings();
    // Reads the device choice, so it has to follow restoreSettings.
    createLinksForStoredDevice();
    connectControls();
    connectDeviceControls();
    setHotkeyLayer(GlobalHotkeys::create(), SelectionReader::create());
    adjustSize();
    // The larger value counts for each dimension: a size hint of 700 x 600 gives a fixed window of
    // 800 x 600.
    setFixedSize(sizeHint().expandedTo(QSize(800, 560)));
}

TMainForm::~TMainForm() {
    setDialingSettings(nullptr);
}

void TMainForm::setCallWindow(TCallWindowForm* window) {
    callWindow = window;
}

// The pages are created without a parent; addTab hands them to the tab widget, which then deletes
// them. They must exist before restoreSettings, which fills their controls.
void TMainForm::buildWindow() {
    PCSettings = new QTabWidget(this);
    PCSettings->setObjectName(QStringLiteral("PCSettings"));
    pageDevice = new PageDevice;
    pageLocalSettings = new PageLocalSettings;
    pageUserSettings = new PageUserSettings;
    pageDatabase = new PageDatabase;
    pageTethering = new PageTethering;
    pageAudio = new PageAudio;
    pageBusylight = new PageBusylight;
    pageInfo = new PageInfo;
    const auto addPage = [this](QWidget* page, const QString& caption, const QString& hint) {
        const int index = PCSettings->addTab(page, caption);
        PCSettings->setTabToolTip(index, hint);
    };
    addPage(pageDevice, QStringLiteral("Device"),
            QStringLiteral("Device / Schnittstelle konfigurieren"));
    addPage(pageLocalSettings, QStringLiteral("Local Settings"),
            QStringLiteral("Lokale Einstellungen"));
    addPage(pageUserSettings, QStringLiteral("User Settings"),
            QStringLiteral("Benutzerdefinierte Einstellungen"));
    addPage(pageDatabase, QStringLiteral("Database"), QStringLiteral("Datenbank-Parameter"));
    addPage(pageTethering, QStringLiteral("Tethering"),
            QStringLiteral("Statusanzeige / Alarmierung aktivieren / bearbeiten"));
    addPage(pageAudio, QStringLiteral("Audio"), QStringLiteral("Audio-Konfiguration"));
    addPage(pageBusylight, QStringLiteral("Busylight"), QStringLiteral("Busylight konfigurieren"));
    addPage(pageInfo, QStringLiteral("Info"), QStringLiteral("Versionsinformationen"));

    ButEigenschaften = controls::button(this, "ButEigenschaften", QStringLiteral("Eigenschaften"));
    ButOK = controls::button(this, "ButOK", QStringLiteral("OK"));
    ButOK->setDefault(true);
    ButCancel = controls::button(this, "ButCancel", QStringLiteral("Abbrechen"));
    ButApply = controls::button(this, "ButApply", QStringLiteral("Übernehmen"));
    ButEigenschaften->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButEigenschaften);
    buttons->addStretch();
    buttons->addWidget(ButOK);
    buttons->addWidget(ButCancel);
    buttons->addWidget(ButApply);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PCSettings, 1);
    layout->addLayout(buttons);

    pageUserSettings->StyleComboBox->addItems(styleNames());
    // addItems on an empty combo box selects the first entry. Index -1 removes that choice, so
    // applyStoredStyle finds an empty text and applies nothing unless a style was restored.
    pageUserSettings->StyleComboBox->setCurrentIndex(-1);
}

// Construction: stores first (the start-up store decides where the others are), then the
// style, first-start folders, data directory and administrator marker.
void TMainForm::restoreSettings() {
    guarded([this] {
        stores.restoreStartUp(this, credentials);
        stores.main.restore(this, credentials);
    });
    // A separate guarded block, so trouble with the first two stores does not keep these two from
    // being restored.
    guarded([this] {
        stores.localSettings.restore(this, credentials);
        stores.settings.restore(this, credentials);
    });
    applyStoredStyle();
    if (isFirstStart())
        guarded([this] { prepareFirstStart(); });
    // With an empty folder text the data store gets no directory here.
    if (!pageDatabase->EdiDirectoryDB->text().isEmpty())
        updateDataDir();
    // On the first start the check box keeps its state, and EdiKey is filled by the first apply().
    if (!isFirstStart())
        readAdminMarker();
    // Index 3 makes the softphone the main device, so the box for running it beside another one is
    // hidden.
    pageDevice->CBSip->setVisible(deviceIndex() != 3);
    if (dataStore) {
        // The folders have to be set before startLogIn, which therefore comes last.
        dataStore->setProgramDataDir(paths::programDataDir());
        dataStore->startLogIn();
    }
    pageUserSettings->ImgMailHelp->setProperty(
        "Hint", QStringLiteral("Verfügbare Platzhalter:|[Rufnummer],\r\n[Name] und [Ziel]\r\n|-1"));
    pageUserSettings->ImgMailHelp->setToolTip(
        QStringLiteral("Verfügbare Platzhalter:\n[Rufnummer],\n[Name] und [Ziel]"));
}

void TMainForm::applyStoredStyle() {
    const QString style = pageUserSettings->StyleComboBox->currentText();
    if (!style.isEmpty())
        guarded([&style] { applyStyle(style); });
}

void TMainForm::readAdminMarker() {
    pageUserSettings->CBAdmin->setChecked(
        adminMarker::decodeRequired(pageUserSettings->EdiKey->text()));
}

bool TMainForm::isFirstStart() const {
    return pageUserSettings->CBFirstStartup->isChecked();
}

// Gives -1 when no entry is selected.
int TMainForm::deviceIndex() const {
    return pageDevice->CBDeviceSteuerung->currentIndex();
}

// A snapshot of the edits as they stand now; later edits do not change a copy already handed out.
DialingRules TMainForm::dialingRules() const {
    const PageLocalSettings* p = pageLocalSettings;
    DialingRules rules;
    rules.countryCode = p->EdiCountryCode->text();
    rules.prefixInternational = p->EdiPrefixInternational->text();
    rules.prefixNational = p->EdiPrefixNational->text();
    rules.areaCode = p->EdiAreaCode->text();
    rules.baseNumber = p->EdiBaseNumber->text();
    rules.outsideLineDigit = p->EdiAmtskennziffer->text();
    rules.digitCount = p->EdiAnzahlZiffern->text();
    return rules;
}

QString TMainForm::retentionDaysText() const {
    return pageDatabase->EdiBestandAnzahlTage->text();
}

// An unselected radio group reports -1, which qMax turns into mode 0; an index of 2 stays 2.
QString TMainForm::dataDir() const {
    return computeDataDir(pageDatabase->EdiDirectoryDB->text(),
                          DirectoryMode(qMax(0, pageDatabase->RGDirectoryDB->itemIndex())),
                          paths::homePath());
}

void TMainForm::updateDataDir() {
    if (dataStore)
        dataStore->setDataDir(dataDir());
}

// The window's close button, OK, Abbrechen and quit() all arrive here. With flag 0 the event is
// ignored and the Device page selected, so the next showSettings() without a page opens there.
// Otherwise the shutdown runs before the event is accepted; if it has already run, orderlyShutdown
// returns at once.
void TMainForm::closeEvent(QCloseEvent* event) {
    if (quitFlag() == 0) {
        PCSettings->setCurrentWidget(pageDevice);
        hide();
        event->ignore();
        return;
    }
    orderlyShutdown();
    event->accept();
}

} // namespace qvn

#pragma once

#include "core/NumberTranslator.h"
#include "core/SettingsStores.h"
#include "data/DataSettings.h"
#include "links/stap/StapSettings.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QMenu;
class QPushButton;
class QSystemTrayIcon;
class QTabWidget;
class QTimer;

namespace qvn {

class CredentialStore;
class DataStoreControl;
class DeviceLink;
class GlobalHotkeys;
class SelectionReader;
class PageAudio;
class PageBusylight;
class PageDatabase;
class PageDevice;
class PageInfo;
class PageLocalSettings;
class PageTethering;
class PageUserSettings;
class SingleInstance;
class TCallWindowForm;
class TDFMsgTim;
class TDMDbIsam;
class TFLinkSip;
class TFLinkStap;
class TFLinkTapi;
class TSipClient;

// The application controller and settings window. Settings are its controls: every part of the
// program reads the live control when it needs a setting, so a change is in effect at once and
// "Übernehmen" only stores it.
class TMainForm : public QWidget,
                  public DialingSettings,
                  public DataSettings,
                  public StapSettingsSource {
    Q_OBJECT
public:
    static constexpr int DialHotkeyId = 1223123123;
    static constexpr int AlarmHotkeyId = 1223123124;

    // The construction steps: restores the stores, creates the link for the stored device,
    // prepares the first start and the data directory, and starts the data store's log-in.
    TMainForm(CredentialStore& credentials, DataStoreControl* dataStore, SingleInstance* instance,
              QWidget* parent = nullptr);
    ~TMainForm() override;

    // The creation event: version texts, first-start window, pipe, device activation timer.
    void creationEvent();
    void setCallWindow(TCallWindowForm* window);

    // Entry points of dialing and pick-up: translate, then hand to the device's link.
    void DialViaDevice(const QString& number, int deviceIndex);
    void PickupViaDevice(const QString& extension, int deviceIndex);
    int deviceIndex() const;
    // The data module the device links write the journal to (also given to existing links).
    void setDataModule(TDMDbIsam* dataModule);

    // Called by the data store when its tables are prepared.
    void dataStorePrepared();

    // OK / Übernehmen / Abbrechen.
    void apply();
    void ok();
    void cancel();
    // "&Beenden": the orderly shutdown, then the program ends.
    void quit();
    bool isShutDown() const { return shutDown; }

    DialingRules dialingRules() const override;
    QString retentionDaysText() const override;
    StapSettings stapSettings() const override;
    QString dataDir() const;
    SettingsStores& settingsStores() { return stores; }

    // Shows the settings window on a page ("Info" for the tray's caption item).
    void showSettings(QWidget* page = nullptr);
    void showCallWindow();

    PageDevice* pageDevice;
    PageLocalSettings* pageLocalSettings;
    PageUserSettings* pageUserSettings;
    PageDatabase* pageDatabase;
    PageTethering* pageTethering;
    PageAudio* pageAudio;
    PageBusylight* pageBusylight;
    PageInfo* pageInfo;
    QTabWidget* PCSettings;
    QPushButton* ButOK;
    QPushButton* ButCancel;
    QPushButton* ButApply;
    QPushButton* ButEigenschaften;

    QSystemTrayIcon* TrayIcon;
    QMenu* PopupMenuMain;
    QAction* PUCaption;
    QAction* PUOeffnen;
    QAction* PUAnrufliste;
    QAction* PUEinstellungen;
    QAction* PopUpMainBeenden;

    QTimer* TimAfterInitApp;
    QTimer* TimActivateDevice;
    bool IdleStartFlag = false;
    int tapiActivationFailures = 0;
    int LightStatus = -1;

    // Replaces the global hotkeys and the selection reader (tests, other platforms).
    void setHotkeyLayer(std::unique_ptr<GlobalHotkeys> keys,
                        std::unique_ptr<SelectionReader> reader);

    DeviceLink* FLinkTapi = nullptr;
    DeviceLink* FLinkStap = nullptr;
    DeviceLink* FLinkSip = nullptr;
    TFLinkTapi* linkTapi() const;
    TFLinkStap* linkStap() const;
    TFLinkSip* linkSip() const;
    // Makes the softphone's SIP client; none set: the liblinphone client (tests set a fake).
    std::function<std::unique_ptr<TSipClient>()> makeSipClient;
    // The notice of failed TAPI activations while it is open.
    QPointer<TDFMsgTim> DFMsgTim;
    // Bounded waits of the device activation (the line list, a chosen line).
    int tapiLineListWaitMs = 15000;
    int tapiLineChangeWaitMs = 10000;

    // The device choice on the settings page (the user picked another item).
    void CBDeviceSteuerungChange();
    void CBTapiLineChange();

Q_SIGNALS:
    void styleApplied();
    // The alarm key was pressed while alarms are active.
    void helpAlarmRequested();
    void lateStartUpDone();
    void settingsApplied();
    void shutdownFinished();
    // The device links were created, freed or switched: the call window binds its buttons
    // again, applies the button images and repaints its status bar.
    void deviceLinksChanged();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    void registerHotkeys();
    void chooseDialKey(int index);
    void chooseAlarmKey(int index);
    void hotkeyPressed(int id);
    void buildTray();
    void connectControls();
    void restoreSettings();
    void fillVersionTexts();
    void prepareFirstStart();
    void updateDataDir();
    void readAdminMarker();
    void applyStoredStyle();
    void TimAfterInitAppTimer();
    void TimActivateDeviceTimer();
    void orderlyShutdown();
    void chooseDatabaseFolder();
    void openDatabaseFolder();
    DeviceLink* linkFor(int deviceIndex) const;
    void createLinksForStoredDevice();
    void connectDeviceControls();
    void createTapiLink();
    void createStapLink();
    void freeLink(DeviceLink*& link);
    void selectDeviceTab(int index);
    void activateTapiAtStartUp();
    void tapiActivationFailed(int result);
    void debugBoxToggled(DeviceLink* link, QCheckBox* box, bool checked, int gap);
    void ButStapOpenClick();
    void ButStapCloseClick();
    void CBSipClick(bool checked);
    void createSipLink();
    std::unique_ptr<TSipClient> createSipClient() const;
    void connectSipControls();
    void switchToSipDevice();
    bool isFirstStart() const;
    int quitFlag() const;

    CredentialStore& credentials;
    DataStoreControl* dataStore;
    SingleInstance* instance;
    SettingsStores stores;
    TDMDbIsam* dataModule = nullptr;
    QPointer<TCallWindowForm> callWindow;
    std::unique_ptr<GlobalHotkeys> hotkeys;
    std::unique_ptr<SelectionReader> selection;
    bool shutDown = false;
};

} // namespace qvn

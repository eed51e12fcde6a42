#pragma once

#include "app/ControllerSettings.h"
#include "app/SettingsStores.h"
#include "app/settings/SettingsPages.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QMenu;
class QPushButton;
class QTabWidget;
class QTimer;

namespace qvn {

class AutoForward;
class CallJournal;
class ColleagueBinding;
class DbConnection;
class CredentialStore;
class DataStoreControl;
class DevicePageBinding;
class DeviceLinks;
class GlobalHotkeys;
class HotkeyBinding;
class IncomingCallExtras;
class InfoPageBinding;
class PageChangeRules;
class SelectionReader;
class SignalLight;
class SingleInstance;
class TCallWindowForm;
class TrayMenu;

// The application controller and settings window: it owns the settings pages (read through
// settings()), the stores, the device links, the tray and the hotkeys, and runs start-up and
// the orderly shutdown.
class TMainForm : public QWidget {
    Q_OBJECT
public:
    // The construction steps: restores the stores, creates the link for the stored device,
    // prepares the first start and the data directory, and starts the data store's log-in.
    TMainForm(CredentialStore& credentials, DataStoreControl* dataStore, SingleInstance* instance,
              QWidget* parent = nullptr);
    ~TMainForm() override;

    // The creation event: version texts, first-start window, pipe, device activation timer.
    void creationEvent();
    // The call window bound to the device links and these settings.
    void setCallWindow(TCallWindowForm* window);
    // The journal the device links write their calls to.
    void setJournal(CallJournal* journal);
    // The database of the colleague network's tables.
    void setColleagueDatabase(DbConnection* db);
    ColleagueBinding* colleagueNetwork() const { return colleagues; }
    // Called by the data store when its tables are prepared.
    void dataStorePrepared();

    // OK / Übernehmen / Abbrechen.
    void apply();
    void ok();
    void cancel();
    // "&Beenden" and SIGTERM: closes the open boxes and asks the event loops to return
    // (quitRequested); the orderly shutdown follows outside them.
    void quit();
    bool isQuitting() const;
    // The orderly shutdown. It frees objects whose handlers may still be on the stack under a
    // nested event loop, so it runs only after every loop has returned (main after app.exec()).
    void shutdown();
    bool isShutDown() const { return shutDown; }

    ControllerSettings& settings() { return *controllerSettings; }
    DeviceLinks& deviceLinks() { return *links; }
    SettingsStores& settingsStores() { return stores; }

    // Shows the settings window on a page ("Info" for the tray's caption item).
    void showSettings(QWidget* page = nullptr);
    void showCallWindow();
    // Replaces the global hotkeys and the selection reader (tests, other platforms).
    void setHotkeyLayer(std::unique_ptr<GlobalHotkeys> keys,
                        std::unique_ptr<SelectionReader> reader);

    QTabWidget* PCSettings;
    QPushButton* ButOK;
    QPushButton* ButCancel;
    QPushButton* ButApply;
    QPushButton* ButEigenschaften;
    QTimer* TimAfterInitApp;
    bool IdleStartFlag = false;

Q_SIGNALS:
    void styleApplied();
    // The alarm key was pressed while alarms are active.
    void helpAlarmRequested();
    void lateStartUpDone();
    void settingsApplied();
    // The program is to end: every running event loop should return.
    void quitRequested();
    void shutdownFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Enter presses "OK" (a focused button: that one), Escape "Abbrechen", as in a dialog.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildWindow();
    void connectControls();
    void restoreSettings();
    void fillVersionTexts();
    void prepareFirstStart();
    void updateDataDir();
    void readAdminMarker();
    void applyStoredStyle();
    void chooseDatabaseFolder();
    void openDatabaseFolder();

    CredentialStore& credentials;
    DataStoreControl* dataStore;
    SingleInstance* instance;
    SettingsPages pages;
    SettingsStores stores;
    std::unique_ptr<ControllerSettings> controllerSettings;
    DeviceLinks* links = nullptr;
    DevicePageBinding* devicePage = nullptr;
    AutoForward* autoForward = nullptr;
    TrayMenu* tray = nullptr;
    HotkeyBinding* hotkeys = nullptr;
    SignalLight* light = nullptr;
    ColleagueBinding* colleagues = nullptr;
    DbConnection* colleagueDb = nullptr;
    PageChangeRules* pageRules = nullptr;
    InfoPageBinding* infoPage = nullptr;
    IncomingCallExtras* incomingExtras = nullptr;
    QPointer<TCallWindowForm> callWindow;
    bool shutDown = false;
};

} // namespace qvn

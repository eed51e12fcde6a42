#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QAbstractButton;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolButton;

namespace qvn {

class ActionMirror;
class CallListPage;
class CallStatusBar;
class ContactPanel;
class CallWindowSettings;
class DeviceLink;
class DeviceLinks;
class FloatingPages;
class PhonebookPage;
struct PhonebookSearchOutcome;
struct StatusPanel;
class TDFZielUse;
class TDMDbIsam;

// The window the user works in: dial field, call-control buttons bound to the device links,
// the call list, the connection page and the status bar. It holds no call logic of its own.
// Closing it only hides it, unless its Tag is 1 (the program ends).
class TCallWindowForm : public QMainWindow {
    Q_OBJECT
public:
    // What the Enter key in the dial field presses.
    enum EnterAction { EnterDial = 0, EnterHangUp = 1, EnterHold = 2, EnterSearch = 3 };

    TCallWindowForm(DeviceLinks& links, const CallWindowSettings& settings,
                    TDMDbIsam* dataModule = nullptr, QWidget* parent = nullptr);
    ~TCallWindowForm() override;

    int Tag = 0;
    // Shows the window in its normal state in front of the others.
    void bringToFront();

    // Binds the call-control buttons and the "Steuerung" menu to the existing link, sets the
    // device buttons and the connection tab.
    void BindDeviceControls();
    // Rebinds the buttons to the link named "TAPI", "STAP" or "SIP" if that link exists.
    void SwitchDeviceControls(const QString& device);
    // The black or the grey button images, by the chosen style.
    void ApplyButtonImages();
    // -1 takes the choice from the settings (CBShortkey), else `action` itself.
    void SetEnterAction(int action);
    int enterAction() const { return m_enterAction; }
    // "TAPI", "STAP", "SIP", or empty until a link is bound.
    QString currentDevice() const { return m_currentDevice; }
    // Redraws the three status-bar panels from the current state of links and light.
    void repaintStatusBar();
    void showJournalState();
    void ShowMainMenuItems(bool visible);
    // Looks the caller up and shows the contact; a found contact shows the "Softphone" page.
    void SearchAndViewKontakt(const QString& number);
    // `page` (a page of PCClient) may float off as a window of its own, like "Zieltasten".
    void allowFloating(QWidget* page);
    // Clears the contact after a call and, if so set, returns to the call list.
    void ResetKontaktView();
    // The late start-up steps of the window: the number keys of the contacts recomputed when
    // their fields were just added, the address-book refresh question, the speed-dial page.
    void lateStartUp(bool contactKeysAdded);
    // Creates the "Zieltasten" page if it does not exist yet, keeping the page shown.
    void dockSpeedDial();
    // The search over every phonebook with the dial field's text; the hits go to "Telefonbuch".
    void runPhonebookSearch();
    void phonebookSearchFinished(const PhonebookSearchOutcome& outcome);

    // Top bar
    QWidget* PanelTop;
    QToolButton* imgMenu;
    QToolButton* SBFirstDevice;
    QToolButton* SBSecondDevice;
    QMenu* PopupStatus;
    QAction* OnlineMenu;
    QAction* OfflineMenu;
    // Dial row and call controls
    QWidget* PanelTop1;
    QLineEdit* EdiNumberToDial;
    QToolButton* ButSuchen;
    QToolButton* ButAnrufen;
    QToolButton* ButAuflegen;
    QToolButton* ButVerbinden;
    QToolButton* ButHolen;
    QToolButton* ButRufumleitung;
    QToolButton* ButHalten;
    QToolButton* ButKonferenz;
    QToolButton* ButRecord;
    QToolButton* ButKeypad;
    QMenu* PopupRufumleitung;
    // Pages
    QTabWidget* PCClient;
    QWidget* TSAnrufliste;
    // The journal grid; none without a data module.
    CallListPage* CallList = nullptr;
    QWidget* TSSoftphone;
    QWidget* TSTelefonbuch;
    // The phonebook hits; none without a data module.
    PhonebookPage* Phonebook = nullptr;
    // The speed-dial keys, docked as the page "Zieltasten" once created.
    QPointer<TDFZielUse> SpeedDial;
    QWidget* PanSoftphone;
    QSplitter* SplitterSoftphone;
    QTabWidget* PCStatusLines;
    QWidget* TSTapiLines;
    QWidget* TSSipLines;
    QWidget* TSStapLines;
    ContactPanel* PanKontaktView;
    QWidget* PanDock;
    // Left menu
    QWidget* SplitView;
    QWidget* CatMenuItems;
    QWidget* CatMenuAlarme;
    QAction* ActHome;
    QAction* ActTelefonbuch;
    QAction* ActSoftphone;
    QAction* ActTethering;
    QAction* ActZieltasten;
    QAction* ActKontakte;
    QAction* ActionAlarmHilfe;
    QAction* ActionAlarmFeuer;
    QAction* ActionAlarmPolizei;
    QAction* ActionAlarmAmok;
    QAction* ActionAlarmLog;
    QMenu* PopupAlarme;
    // Main menu (hidden until Alt)
    QMenuBar* MainMenu;
    QMenu* MenuSteuerung;
    QMenu* MenuDirektwahl;
    CallStatusBar* StatusBar;
    // Said above the status bar while the journal cannot take the calls.
    QLabel* LabJournalAus;
    // Said once above the status bar when a caller is a contact that is not shown because
    // CBKontaktSuchen is off: where to switch it on.
    QLabel* LabKontaktHinweis;
    QTimer* TimFirstGroup;
    // Refreshes the state and duration of a running call in the status bar.
    QTimer* TimCallProgress;

    bool isSplitViewOpen() const { return m_splitViewOpen; }
    void setSplitViewOpen(bool open);

Q_SIGNALS:
    // Three seconds after each showing: the call list opens its newest group.
    void firstGroupDue();
    // "&Beenden" in the main menu: the program ends.
    void quitRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTopBar(QWidget* parent);
    void buildCallControls(QWidget* parent);
    void buildPages(QWidget* parent);
    void buildConnectionPage();
    void buildLeftMenu(QWidget* parent);
    void buildMainMenu();
    void connectDialField();
    void buildCallList();
    void buildContactEntries();
    void openContacts(const std::function<bool()>& show);
    void askOutlookRefresh();
    void editBeforeCall(const QString& number);
    void mailCallBack();
    void editCallNote();
    void connectForwardingMenu();
    void connectPageActions();
    void connectDeviceSignals();
    void layoutCallControls();

    // Page navigation
    void showOnlyPage(QWidget* page);
    void activatePageByCaption(const QString& caption);

    // Device controls
    DeviceLink* linkNamed(const QString& device) const;
    // The nine call-control buttons and the names of the link actions bound to them.
    QList<std::pair<QToolButton*, QString>> callButtonActions() const;
    void bindButtons(DeviceLink* link);
    void showConnectionTab(QWidget* tab);
    void adoptConnectionViews();
    QWidget* connectionTab(const DeviceLink* link) const;
    void connectLink(DeviceLink* link);
    void popupStatusFrom(QToolButton* deviceButton, const QPoint& globalPos);
    void goOnline();
    void goOffline();
    // Incoming-call presentation, driven by the links' call signals.
    void connectPresentation(DeviceLink* link);
    void presentIncomingCall(const DeviceLink* link, const QString& name, const QString& number);
    void presentCallEnd(const DeviceLink* link, bool incoming);
    void giveContactHint();
    void pressEnterButton();
    // Without a device the call buttons are bound to nothing; pressing them says so.
    void connectUnboundButtons();
    void tellNoDevice();
    void connectLineButtons(const QWidget* view);
    void lineButtonClicked(QAbstractButton* button);
    void statusBarClicked(const QPoint& globalPos);

    // Call progress in the status bar.
    void connectCallProgress();
    // Refreshes the call progress every second until no link has calls.
    void watchCallProgress();
    bool anyCallInProgress() const;
    static StatusPanel withCallProgress(StatusPanel panel, const DeviceLink* link);

    void restoreGeometrySetting();
    void storeGeometrySetting() const;

    DeviceLinks& m_links;
    const CallWindowSettings& m_settings;
    QPointer<TDMDbIsam> m_dataModule;
    QList<ActionMirror*> m_controlMenuItems;
    QList<QPointer<DeviceLink>> m_connectedLinks;
    QString m_currentDevice;
    // The device PopupStatus acts on: the caption of the button it was opened from.
    QString m_popupDevice;
    int m_enterAction = EnterDial;
    bool m_splitViewOpen = false;
    bool m_progressShown = false;
    bool m_contactHintGiven = false;
    FloatingPages* m_floatingPages;
};

} // namespace qvn

#pragma once

#include "callwindow/AlarmPictures.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QAbstractButton;
class QToolButton;

namespace qvn {

struct StatusPanel;

class ActionMirror;
class CallWindowSettings;
struct CallWindowUi;
class DeviceLink;
class DeviceLinks;
class FloatingPages;
struct PhonebookSearchOutcome;
struct StatusPanel;
class TDMDbIsam;

// The window the user works in: dial field, call-control buttons bound to the device links,
// the call list, the connection page and the status bar. It holds no call logic of its own and
// keeps its controls to itself: the controller and the subsystems ask it by the functions
// below, it tells them by its signals what the user asks of them. Closing it only hides it,
// until the program ends it with closeForGood().
class TCallWindowForm : public QMainWindow {
    Q_OBJECT
public:
    // What the Enter key in the dial field presses.
    enum EnterAction { EnterDial = 0, EnterHangUp = 1, EnterHold = 2, EnterSearch = 3 };

    TCallWindowForm(DeviceLinks& links, const CallWindowSettings& settings,
                    TDMDbIsam* dataModule = nullptr, QWidget* parent = nullptr);
    ~TCallWindowForm() override;

    // Shows the window in its normal state in front of the others.
    void bringToFront();
    // At the program's end: the window closes for good (else closing only hides it); true
    // when it closed.
    bool closeForGood();

    // Rebinds the buttons to the link named "TAPI", "STAP" or "SIP" if that link exists.
    void SwitchDeviceControls(const QString& device);
    // "TAPI", "STAP", "SIP", or empty until a link is bound.
    QString currentDevice() const { return m_currentDevice; }
    // The hang-up button is enabled: the device the buttons are bound to carries a call.
    bool onThePhone() const;
    // The black or the grey button images, by the chosen style.
    void ApplyButtonImages();
    // -1 takes the choice from the settings (CBShortkey), else `action` itself.
    void SetEnterAction(int action);
    int enterAction() const { return m_enterAction; }
    // Redraws the three status-bar panels from the current state of links and light.
    void repaintStatusBar();
    // The late start-up steps of the window: the number keys of the contacts recomputed when
    // their fields were just added, the address-book refresh question, the speed-dial page.
    void lateStartUp(bool contactKeysAdded);

    // Docks `page` as a page of its own behind the others, keeping the page shown; it may
    // float off as a window of its own, like "Zieltasten". A docked page stays where it is.
    void dockPage(QWidget* page, const QString& caption);
    // The entry "Präsenz" of the left menu, shown while the colleague network runs.
    void setPresenceShown(bool shown);
    // Shows the page "Präsenz-Status", as the entry "Präsenz" does.
    void showPresencePage();
    // The alarm buttons of the left menu, shown while the alarms are switched on.
    void setAlarmsShown(bool shown);
    bool alarmsShown() const;

Q_SIGNALS:
    // The user raises an alarm of this kind for the colleagues.
    void alarmRequested(qvn::AlarmKind kind);
    // The user asks for the alarm history (" Log").
    void alarmLogRequested();
    // "&Beenden" in the main menu: the program ends.
    void quitRequested();
    // Three seconds after each showing: the call list opens its newest group.
    void firstGroupDue();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Binds the call-control buttons and the "Steuerung" menu to the existing link, sets the
    // device buttons and the connection tab.
    void BindDeviceControls();
    void showJournalState();
    void showSearchIndexBuild(StatusPanel& panel) const;
    void ShowMainMenuItems(bool visible);
    void setSplitViewOpen(bool open);
    // Looks the caller up and shows the contact; a found contact shows the "Softphone" page.
    void SearchAndViewKontakt(const QString& number);
    // Clears the contact after a call and, if so set, returns to the call list.
    void ResetKontaktView();
    // Creates the "Zieltasten" page if it does not exist yet, keeping the page shown.
    void dockSpeedDial();
    // The search over every phonebook with the dial field's text; the hits go to "Telefonbuch".
    void runPhonebookSearch();
    void phonebookSearchFinished(const PhonebookSearchOutcome& outcome);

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
    void connectAlarmActions();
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

    const std::unique_ptr<CallWindowUi> m_ui;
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
    bool m_closingForGood = false;
    FloatingPages* m_floatingPages;
};

} // namespace qvn

// The call window's side of the device links: button binding, device switch, Enter action,
// button images, status bar, online/offline and the incoming-call presentation.
#include "CallWindowRig.h"
#include "KeepPicture.h"
#include "ScriptedPrompter.h"
#include "SettingsPage.h"

#include "FakeSipClient.h"
#include "app/CredentialStore.h"
#include "app/DevicePageBinding.h"
#include "app/mainform/TMainForm.h"
#include "app/settings/PageBusylight.h"
#include "app/settings/PageDevice.h"
#include "app/settings/PageUserSettings.h"
#include "callwindow/ActionMirror.h"
#include "callwindow/CallStatusBar.h"
#include "callwindow/ImageLists.h"
#include "callwindow/TCallWindowForm.h"
#include "callwindow/contact/ContactPanel.h"
#include "links/DeviceLinks.h"
#include "links/LinkActions.h"
#include "links/sip/TFLinkSip.h"
#include "links/stap/TFLinkStap.h"
#include "links/tapi/TFLinkTapi.h"
#include "telephony/line/ThbTapiLine.h"
#include "telephony/linesim/SimulatedTelephonyService.h"
#include "widgets/Styles.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace qvn;
using namespace qvn::test;

namespace {
// Pairs of a button's object name and the name of the link action it has to carry. The tests walk
// this table for TAPI, for SIP and for the pictures, so a new device button needs its row here.
// ButSuchen is left out: its picture comes from ImageLists::SearchImage and not from a link
// action.
const char* const ButtonActions[][2] = {{"ButAnrufen", "CallAction"},
                                        {"ButAuflegen", "HangUpAction"},
                                        {"ButVerbinden", "TransferAction"},
                                        {"ButHolen", "PickupAction"},
                                        {"ButRufumleitung", "CallForwardAction"},
                                        {"ButHalten", "HoldAction"},
                                        {"ButKonferenz", "ConferenceAction"},
                                        {"ButRecord", "RecordAction"},
                                        {"ButKeypad", "KeypadAction"}};

// QIcon has no comparison, so icons are compared by the pixels they draw at one fixed size. An
// empty icon gives a null image, and two null images are equal.
QImage imageOf(const QIcon& icon) {
    return icon.pixmap(32, 32).toImage();
}
} // namespace

// One prompter serves all tests and collects the messages that would otherwise be dialogs; the
// tests read it through texts() and shown.
class TstCallControls : public QObject {
    Q_OBJECT
    ScriptedPrompter prompter;

private Q_SLOTS:
    // QtTest calls this before each test function and each data row, so the message counts below
    // start from zero.
    void init() { prompter.clear(); }
    void withoutLinkEveryPanelSaysSo();
    void tapiBindsButtonsMenuAndConnectionTab();
    void secondDeviceButtonsSwitchTheControls();
    void onlySipHidesTheDeviceButtons();
    void stapShowsItsDisplayAndAddress();
    void statusBarPanelsFollowTheWidth();
    void lightPanelFollowsTheReports();
    void enterPressesTheChosenButton();
    void withoutDeviceTheButtonsAndEnterSaySo();
    void buttonsHaveTheStartStylesImagesBeforeAStyleIsChosen();
    void statusBarShowsAppliedSettings();
    void buttonImagesFollowTheStyle_data();
    void buttonImagesFollowTheStyle();
    void onlineAndOfflineActOnTheMenusDevice();
    void incomingCallComesForward_data();
    void closingHidesUntilTheProgramEnds();
    void altShowsTheMainMenuAndPagesSwitch();
    void incomingCallComesForward();
    void missedSoftphoneCallLeavesTheWindowAtRest();
    void callProgressIsRefreshedOnlyWhileALinkHasCalls();
    void alarmsHaveFourPicturesAndNamedHints();
};

// With no link there is nothing to bind: the panels share one text and picture, no device name is
// current and the call button has no default action.
void TstCallControls::withoutLinkEveryPanelSaysSo() {
    CallWindowRig rig(NoDevice);
    for (int i = 0; i < CallStatusBar::PanelCount; ++i) {
        QCOMPARE(rig.panel(i).text, QString("Kein Device selektiert"));
        QCOMPARE(rig.panel(i).image, 6);
    }
    // isHidden() asks for the button's own state. isVisible() would also be false for a button
    // that is merely inside a window not yet shown.
    QVERIFY(rig.button("SBFirstDevice")->isHidden());
    QVERIFY(rig.button("SBSecondDevice")->isHidden());
    QCOMPARE(rig.window->currentDevice(), QString());
    QVERIFY(!rig.button("ButAnrufen")->defaultAction());
}

// Follows one TAPI link through the places it appears in: the buttons, the menu, the connection
// page and the status bar, then its deactivation and its end when another device is chosen.
void TstCallControls::tapiBindsButtonsMenuAndConnectionTab() {
    CallWindowRig rig(Tapi);
    TFLinkTapi* tapi = rig.form->deviceLinks().tapi();
    QVERIFY(tapi->isDeviceActive());
    QCOMPARE(rig.window->currentDevice(), QString("TAPI"));
    // The pointers are compared, not the texts: the button has to hold the link's own QAction, so
    // that enabling and triggering are shared with the link.
    for (const auto& [button, action] : ButtonActions)
        QCOMPARE(rig.button(button)->defaultAction(), tapi->action(QLatin1String(action)));
    auto* lift = rig.get<ActionMirror>("SAbheben");
    QCOMPARE(lift->target(), tapi->action("CallAction"));
    QCOMPARE(lift->text(), QString("Abheben"));
    QCOMPARE(rig.get<ActionMirror>("SRufumleitung")->target(), tapi->action("CallForwardAction"));
    // The link's call list lives on the connection page, the only tab shown.
    QCOMPARE(tapi->LVTapi->parentWidget(), rig.get<QWidget>("TSTapiLines"));
    // Each kind of link has its own tab for lines; only the tab of the bound link may be shown.
    QVERIFY(rig.tabShown(rig.get<QWidget>("TSTapiLines")));
    QVERIFY(!rig.tabShown(rig.get<QWidget>("TSSipLines")) &&
            !rig.tabShown(rig.get<QWidget>("TSStapLines")));
    // A single device leaves nothing to switch between, so the device buttons stay away.
    QVERIFY(rig.button("SBFirstDevice")->isHidden());

    QCOMPARE(rig.panel(0).text, QString("tapi: Nebenstelle 201"));
    QCOMPARE(rig.panel(0).image, 3);
    QVERIFY(rig.panel(1).text.isEmpty());
    // The panel has to follow without a repaint asked for here: picture 3 stands for the active
    // device, picture 2 for the inactive one.
    tapi->DeactivateDevice();
    QCOMPARE(rig.panel(0).text, QString("tapi: inaktiv"));
    QCOMPARE(rig.panel(0).image, 2);

    // A device change frees the link: its actions leave the menu disabled.
    rig.choose(UaCsta);
    // The tapi pointer is dead after the change of device, so only the menu entry, which belongs
    // to the window, is asked from here on.
    QVERIFY(!lift->isEnabled());
    QCOMPARE(rig.panel(0).text, QString("Tischtelefon: keine Verbindung"));
}

// Two links exist side by side here. The test separates three things that can differ: the device
// chosen by button, the device whose controls are shown at the moment, and the device the menu is
// bound to.
void TstCallControls::secondDeviceButtonsSwitchTheControls() {
    CallWindowRig rig(Tapi);
    rig.addSecondSip();
    TFLinkTapi* tapi = rig.form->deviceLinks().tapi();
    TFLinkSip* sip = rig.form->deviceLinks().sip();
    QVERIFY(sip);
    QToolButton* first = rig.button("SBFirstDevice");
    QToolButton* second = rig.button("SBSecondDevice");
    // With a second link both buttons appear, and the first device stays the chosen one until the
    // user switches.
    QVERIFY(!first->isHidden() && !second->isHidden());
    QCOMPARE(first->text(), QString("TAPI"));
    QVERIFY(first->isChecked());
    QCOMPARE(sip->PanSipLines->parentWidget(), rig.get<QWidget>("TSSipLines"));

    second->click();
    QVERIFY(second->isChecked() && !first->isChecked());
    QCOMPARE(rig.window->currentDevice(), QString("SIP"));
    // All buttons of the table change over together; one left behind would act on the other
    // telephone.
    for (const auto& [button, action] : ButtonActions)
        QCOMPARE(rig.button(button)->defaultAction(), sip->action(QLatin1String(action)));
    QVERIFY(rig.tabShown(rig.get<QWidget>("TSSipLines")) &&
            !rig.tabShown(rig.get<QWidget>("TSTapiLines")));
    // The menu keeps what BindDeviceControls gave it.
    QCOMPARE(rig.get<ActionMirror>("SAbheben")->target(), tapi->action("CallAction"));
    // Line buttons reach the softphone only while it is the current device.
    QSignalSpy lineChanged(sip, &DeviceLink::deviceStateChanged);
    sip->lineButton(2)->click();
    QCOMPARE(sip->currentLine(), 2);

    rig.window->SwitchDeviceControls(QStringLiteral("STAP")); // no STAP link: nothing
    QCOMPARE(rig.window->currentDevice(), QString("SIP"));
    first->click();
    QCOMPARE(rig.window->currentDevice(), QString("TAPI"));
    QCOMPARE(rig.button("ButAnrufen")->defaultAction(), tapi->action("CallAction"));
    sip->lineButton(4)->click();
    QCOMPARE(sip->currentLine(), 2);

    // An incoming TAPI call while the softphone is chosen: TAPI controls for the call, back
    // to SIP at its end.
    second->click();
    // Without the window coming forward, the change of controls is seen on its own; it has to
    // happen with this setting off too.
    settingsPage<PageUserSettings>(rig.form)->CBShowCallMessageWindow->setChecked(false);
    const quint32 call = rig.sim.incomingCall(0, QStringLiteral("4711"));
    // The simulated call reaches the window through the event loop, so the device is waited for
    // and not read at once.
    QTRY_COMPARE(rig.window->currentDevice(), QString("TAPI"));
    // The checked button keeps the user's choice while the controls serve the call. That is how
    // SIP can come back when the call ends.
    QVERIFY(second->isChecked());
    rig.sim.farEndHangup(call);
    QTRY_COMPARE(rig.window->currentDevice(), QString("SIP"));
}

// The softphone alone: it reports in panel 1, leaves panel 0 empty with no picture (-1), and goes
// online and offline through the menu of the status bar.
void TstCallControls::onlySipHidesTheDeviceButtons() {
    CallWindowRig rig(Sip);
    TFLinkSip* sip = rig.form->deviceLinks().sip();
    QVERIFY(sip);
    QCOMPARE(rig.window->currentDevice(), QString("SIP"));
    QVERIFY(rig.button("SBFirstDevice")->isHidden() && rig.button("SBSecondDevice")->isHidden());
    QCOMPARE(rig.button("ButAnrufen")->defaultAction(), sip->action("CallAction"));
    QVERIFY(rig.tabShown(rig.get<QWidget>("TSSipLines")));
    QVERIFY(rig.panel(0).text.isEmpty());
    QCOMPARE(rig.panel(0).image, -1);
    // Registering takes turns of the event loop; the panel shows the address only afterwards.
    QTRY_VERIFY(sip->registered());
    QTRY_COMPARE(rig.panel(1).text, QString("sip: 2001@pbx.example"));
    QCOMPARE(rig.panel(1).image, 1);
    // The link hands out the client by its general type. The unchecked cast holds because the rig
    // builds the softphone with the fake client.
    static_cast<FakeSipClient&>(sip->client()).UnRegister();
    QTRY_COMPARE(rig.panel(1).text, QString("Offline"));
    QCOMPARE(rig.panel(1).image, 0);

    // Opened from the status bar, the menu acts on the softphone.
    Q_EMIT rig.window->findChild<CallStatusBar*>()->clicked(QPoint(1, 1));
    rig.get<QAction>("OnlineMenu")->trigger();
    // The registration was just taken back, yet the answer is that the device is active: being
    // active and being registered are two states. The waits below therefore ask clientActive()
    // after going offline and registered() after going online.
    QCOMPARE(prompter.texts(), QStringList{"Device ist aktiv."});
    rig.get<QAction>("OfflineMenu")->trigger();
    QTRY_VERIFY(!sip->clientActive());
    rig.get<QAction>("OfflineMenu")->trigger();
    QCOMPARE(prompter.texts().last(), QString("Device ist bereits deaktiviert."));
    rig.get<QAction>("OnlineMenu")->trigger();
    QTRY_VERIFY(sip->registered());
    // Four entries were triggered, but only the two that had nothing to change gave a message.
    QCOMPARE(prompter.shown.size(), 2);
}

void TstCallControls::stapShowsItsDisplayAndAddress() {
    CallWindowRig rig(Stap);
    TFLinkStap* stap = rig.form->deviceLinks().stap();
    settingsPage<PageDevice>(rig.form)->EdiHost->setText(QStringLiteral("10.0.0.7"));
    settingsPage<PageDevice>(rig.form)->EdiPort->setText(QStringLiteral("2556"));
    rig.window->repaintStatusBar();
    QCOMPARE(rig.panel(0).text, QString("stap: 10.0.0.7 :2556"));
    QCOMPARE(rig.panel(0).image, 2);
    // The display belongs to the link but is placed on the window's page for STAP, as the call
    // list is for TAPI.
    QCOMPARE(stap->MemoDisplayStap->parentWidget(), rig.get<QWidget>("TSStapLines"));
    QCOMPARE(stap->MemoDisplayStap->font().pixelSize(), 13);
    QVERIFY(rig.tabShown(rig.get<QWidget>("TSStapLines")));
    // No online or offline for STAP; the status bar offers no menu either.
    QVERIFY(rig.button("SBFirstDevice")->isHidden());
    QCOMPARE(rig.button("ButRufumleitung")->defaultAction(), stap->action("CallForwardAction"));
    // The action is bound like any other, but the button stays disabled because the action is.
    QVERIFY(!rig.button("ButRufumleitung")->isEnabled());
}

// The bar is tested without a window around it. The first two panels give way when it narrows, the
// light panel keeps its 50: at 600 they have 220 each, at 301 the first has 120.
void TstCallControls::statusBarPanelsFollowTheWidth() {
    CallStatusBar bar;
    bar.resize(600, 22);
    bar.show();
    // The new size arrives with a resize event, so the widths are waited for.
    QTRY_COMPARE(bar.panelWidth(0), 220);
    QCOMPARE(bar.panelWidth(1), 220);
    QCOMPARE(bar.panelWidth(2), 50);
    bar.resize(301, 22);
    QTRY_COMPARE(bar.panelWidth(0), 120);
    QCOMPARE(bar.panelWidth(2), 50);
}

// The panel is empty while the light is switched off in the settings, says Offline while nothing
// has been reported, and names the device once a status is there.
void TstCallControls::lightPanelFollowsTheReports() {
    CallWindowRig rig(Tapi);
    QVERIFY(rig.panel(2).text.isEmpty());
    settingsPage<PageBusylight>(rig.form)->CBBusylight->setChecked(true);
    rig.window->repaintStatusBar();
    QCOMPARE(rig.panel(2).text, QString("Busylight: Offline"));
    QCOMPARE(rig.panel(2).image, 2);
    // 0 is a real report and not the lack of one: it appears as the number in "USB[0]" and changes
    // the picture from 2 to 7.
    rig.form->settings().LightStatus = 0;
    rig.window->repaintStatusBar();
    QCOMPARE(rig.panel(2).text, QString("Busylight USB[0]"));
    QCOMPARE(rig.panel(2).image, 7);
}

// Enter stands for one of the buttons. The choice in the settings counts until SetEnterAction
// names another, and -1 gives it back to the settings.
void TstCallControls::enterPressesTheChosenButton() {
    CallWindowRig rig(Tapi);
    TFLinkTapi* tapi = rig.form->deviceLinks().tapi();
    QAction* hold = tapi->action("HoldAction");
    QAction* call = tapi->action("CallAction");
    // There is no call in this test, so hold would be disabled, and a disabled action does not
    // trigger.
    hold->setEnabled(true); // as with a connected call
    QSignalSpy held(hold, &QAction::triggered);
    QSignalSpy called(call, &QAction::triggered);
    QComboBox* shortkey = settingsPage<PageUserSettings>(rig.form)->CBShortkey;
    shortkey->setCurrentIndex(2); // "Halten"
    // Setting the index by program does not emit activated, which Qt keeps for a choice by the
    // user, so the signal is sent by hand.
    shortkey->activated(2);
    rig.pressEnter();
    QCOMPARE(held.size(), 1);
    QCOMPARE(called.size(), 0);
    // Other keys press nothing.
    QTest::keyClick(rig.get<QLineEdit>("EdiNumberToDial"), Qt::Key_Space);
    QCOMPARE(held.size() + called.size(), 1);

    // The combo box still says index 2; the value set here goes before it, and Enter calls instead
    // of holding.
    rig.window->SetEnterAction(0); // "editieren vor Anruf"
    rig.pressEnter();
    QCOMPARE(called.size(), 1);
    QCOMPARE(held.size(), 1);
    // The override ends here, so the next Enter presses hold again, as chosen in the combo box.
    rig.window->SetEnterAction(-1);
    // The call action has run in between, and hold has to be enabled at the moment Enter is
    // pressed.
    hold->setEnabled(true);
    rig.pressEnter();
    QCOMPARE(held.size(), 2);
}

// Without a device the buttons have no action to trigger, so the window itself answers with a
// message. Once a device is chosen the same clicks have to be silent.
void TstCallControls::withoutDeviceTheButtonsAndEnterSaySo() {
    const QString noDevice = QStringLiteral("Kein Device selektiert.\nBitte wählen Sie in den "
                                            "Einstellungen auf der Seite \"Device\" die "
                                            "Steuerungsart.");
    CallWindowRig rig(NoDevice);
    // A number is ready to dial, so the missing device is the thing left to complain about.
    rig.get<QLineEdit>("EdiNumberToDial")->setText(QStringLiteral("4711"));
    rig.button("ButAnrufen")->click();
    rig.button("ButAuflegen")->click();
    rig.pressEnter();
    // also when Enter is to press a button that is not enabled
    rig.window->SetEnterAction(TCallWindowForm::EnterHold);
    rig.pressEnter();
    // the search needs no device: Enter for it says nothing about one
    rig.window->SetEnterAction(TCallWindowForm::EnterSearch);
    rig.pressEnter();
    // Four copies of the text: two clicks, plain Enter and Enter for hold. Enter for the search
    // would make a fifth.
    QCOMPARE(prompter.texts(), QStringList(4, noDevice));

    prompter.clear();
    rig.choose(Stap);
    rig.button("ButAuflegen")->click();
    rig.pressEnter();
    QCOMPARE(prompter.texts(), QStringList());
}

// Before a style is chosen the combo box stands at -1, and the pictures have to come from the
// default style. Two kinds of device are tried, each with a rig of its own that ends with its turn
// of the loop.
void TstCallControls::buttonsHaveTheStartStylesImagesBeforeAStyleIsChosen() {
    for (int device : {UaCsta, Tapi}) {
        CallWindowRig rig(device);
        QCOMPARE(settingsPage<PageUserSettings>(rig.form)->StyleComboBox->currentIndex(), -1);
        const bool grey = isDarkStyle(DefaultStyleName);
        for (const auto& [button, action] : ButtonActions) {
            const QImage image = imageOf(rig.button(button)->icon());
            // Checked before the comparison, since two null images would compare equal. The
            // button's name is printed when it fails.
            QVERIFY2(!image.isNull(), button);
            QCOMPARE(image, imageOf(ImageLists::buttonImage(linkActionImage(QLatin1String(action)),
                                                            grey)));
        }
    }
}

// Apply alone has to bring the new host into the status bar; no repaint is asked for here, unlike
// in the STAP test above.
void TstCallControls::statusBarShowsAppliedSettings() {
    CallWindowRig rig(Stap);
    QCOMPARE(rig.panel(0).text, QString("stap: 192.168.10.20 :2556"));
    settingsPage<PageDevice>(rig.form)->EdiHost->setText(QStringLiteral("10.1.2.3"));
    rig.form->ButApply->click();
    QCOMPARE(rig.panel(0).text, QString("stap: 10.1.2.3 :2556"));
    // the next rigs start from the initial settings again
    QSettings(QStringLiteral("Holmbrek"), QStringLiteral("Quorvin")).clear();
}

// Dark styles take the grey pictures and light ones the coloured set; two dark names are tried, so
// that one known name is not enough to pass.
void TstCallControls::buttonImagesFollowTheStyle_data() {
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("grey");
    QTest::newRow("listed style") << "Onyx Blue" << true;
    QTest::newRow("other dark style") << "Cyan Dusk" << true;
    QTest::newRow("light style") << "Sapphire" << false;
}

void TstCallControls::buttonImagesFollowTheStyle() {
    QFETCH(QString, style);
    QFETCH(bool, grey);
    CallWindowRig rig(Tapi);
    settingsPage<PageUserSettings>(rig.form)->StyleComboBox->setCurrentText(style);
    // Called directly, so the test covers the choice of pictures and does not depend on what the
    // combo box sends.
    rig.window->ApplyButtonImages();
    // The pictures are named by their place in the image list: 10 for calling, 14 for the keypad.
    // The search button has no link action but has to follow the style as well.
    QCOMPARE(imageOf(rig.button("ButAnrufen")->icon()), imageOf(ImageLists::buttonImage(10, grey)));
    QCOMPARE(imageOf(rig.button("ButKeypad")->icon()), imageOf(ImageLists::buttonImage(14, grey)));
    QCOMPARE(imageOf(rig.button("ButSuchen")->icon()),
             imageOf(ImageLists::buttonImage(ImageLists::SearchImage, grey)));
    // If both sets drew the same picture, the comparisons above would pass with either value of
    // grey.
    QVERIFY(imageOf(ImageLists::buttonImage(10, true)) !=
            imageOf(ImageLists::buttonImage(10, false)));
}

// Each entry is triggered once when it has something to change and once when it has not. Only the
// second case gives a message, so two are left at the end.
void TstCallControls::onlineAndOfflineActOnTheMenusDevice() {
    CallWindowRig rig(Tapi);
    TFLinkTapi* tapi = rig.form->deviceLinks().tapi();
    QToolButton* first = rig.button("SBFirstDevice");
    // The menu acts on the device it was opened for, so the request for it is sent first. The
    // signal reaches the window even though the button is hidden with a single device.
    Q_EMIT first->customContextMenuRequested(QPoint(1, 1));
    rig.get<QAction>("OnlineMenu")->trigger();
    QCOMPARE(prompter.texts(), QStringList{"Device ist aktiv."});
    QCOMPARE(prompter.shown.first().caption, QString("Information"));
    QVERIFY(tapi->isDeviceActive());

    rig.get<QAction>("OfflineMenu")->trigger();
    // TAPI changes its state within the trigger, so it is checked at once; the softphone needs
    // waiting for.
    QVERIFY(!tapi->isDeviceActive());
    rig.get<QAction>("OfflineMenu")->trigger();
    QCOMPARE(prompter.texts().last(), QString("Device ist bereits deaktiviert."));
    rig.get<QAction>("OnlineMenu")->trigger();
    QVERIFY(tapi->isDeviceActive());
    QCOMPARE(prompter.shown.size(), 2);
    QVERIFY(rig.get<QAction>("OnlineMenu")->isChecked());
}

// The rows stand for the two states of the setting that lets a call bring the window forward.
void TstCallControls::incomingCallComesForward_data() {
    QTest::addColumn<bool>("comeForward");
    QTest::newRow("window comes forward") << true;
    QTest::newRow("window stays where it is") << false;
}

// With the setting on, a call shows the window, the softphone page and the caller; the next call
// keeps the window on top. With it off, none of the three may change.
void TstCallControls::incomingCallComesForward() {
    QFETCH(bool, comeForward);
    CallWindowRig rig(Tapi);
    settingsPage<PageUserSettings>(rig.form)->CBShowCallMessageWindow->setChecked(comeForward);
    TCallWindowForm& window = *rig.window;
    QVERIFY(!window.isVisible());
    // The signal marks the moment the call has arrived. Without it the second branch would find
    // the window hidden simply because nothing had happened yet.
    QSignalSpy began(rig.form->deviceLinks().tapi(), &DeviceLink::incomingCallBegan);
    const quint32 call =
        rig.sim.incomingCall(0, QStringLiteral("4711"), QStringLiteral("Anna Berg"));
    if (comeForward) {
        QTRY_VERIFY(window.isVisible());
        // The window starts on the call list; the call has to turn to the softphone page, and the
        // caller appears as an unknown contact with name and number.
        QCOMPARE(childNamed<QTabWidget>(window, "PCClient")->currentWidget(),
                 childNamed<QWidget>(window, "TSSoftphone"));
        QVERIFY(!window.findChild<ContactPanel*>()->PanKontaktUnbekannt->isHidden());
        QCOMPARE(window.findChild<ContactPanel*>()->LabNameData->text(), QString("Anna Berg"));
        QCOMPARE(window.findChild<ContactPanel*>()->LabArbeitData->text(), QString("4711"));
        // Already visible: the next call makes it stay on top.
        rig.sim.farEndHangup(call);
        // The panel has to be gone before the second call, which otherwise could not be told from
        // the first.
        QTRY_VERIFY(window.findChild<ContactPanel*>()->PanKontaktUnbekannt->isHidden());
        rig.sim.incomingCall(0, QStringLiteral("4712"));
        QTRY_VERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
    } else {
        // The window presents in the same step the link reports the call.
        QTRY_COMPARE(began.size(), 1);
        QVERIFY(!window.isVisible());
        QCOMPARE(childNamed<QTabWidget>(window, "PCClient")->currentWidget(),
                 childNamed<QWidget>(window, "TSAnrufliste"));
        // The caller is not presented either, although the link has reported the call.
        QVERIFY(window.findChild<ContactPanel*>()->PanKontaktUnbekannt->isHidden());
    }
}

// A call that rings and is given up by the caller brings the softphone page forward. The line
// buttons used to be sized from the page's width, wider than the page with the grid's spacing,
// so the window grew without end and repainted all the time.
void TstCallControls::missedSoftphoneCallLeavesTheWindowAtRest() {
    CallWindowRig rig(Sip);
    settingsPage<PageUserSettings>(rig.form)->CBShowCallMessageWindow->setChecked(true);
    TCallWindowForm& window = *rig.window;
    window.show();
    window.setGeometry(120, 80, 640, 600);
    // The layout is settled and painting goes on only once the window is really on the screen; the
    // size kept below is taken after that.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    TFLinkSip* sip = rig.form->deviceLinks().sip();
    // The far end can call only a softphone that is registered, so this comes before remoteCalls.
    QTRY_VERIFY(sip->registered());
    auto& client = static_cast<FakeSipClient&>(sip->client());
    const QSize size = window.size();

    const auto call = client.remoteCalls(QStringLiteral("4711"));
    QTRY_VERIFY(sip->lineCall(0));
    QCOMPARE(childNamed<QTabWidget>(window, "PCClient")->currentWidget(),
             childNamed<QWidget>(window, "TSSoftphone"));
    client.remoteHangsUp(call);
    QTRY_VERIFY(!sip->lineCall(0));
    // Three lamp intervals give a blinking lamp, or a window that keeps growing, the time to show
    // itself before the state is compared.
    QTest::qWait(3 * TFLinkSip::LampIntervalMs);

    QCOMPARE(window.size(), size);
    // Giving up the call has to silence the ring tone as well as free the line and put out the
    // lamp.
    QCOMPARE(client.ringTonesPlaying(), 0);
    for (int line = 0; line < TFLinkSip::LineCount; ++line) {
        QVERIFY(!sip->lineCall(line));
        QVERIFY(!sip->lampOn(line));
        // the three buttons of a row share the page's width
        QCOMPARE(sip->lineButton(line)->width(), sip->lineButton(0)->width());
    }
    // Three buttons fit into the panel but leave less than a tenth of it free: in a panel of 600
    // each is 181 to 200 wide. The upper bound keeps the buttons from pushing the window wider,
    // the lower one from staying tiny.
    QVERIFY(3 * sip->lineButton(0)->width() <= sip->PanSipLines->width());
    QVERIFY(3 * sip->lineButton(0)->width() > sip->PanSipLines->width() * 9 / 10);
}

// Closing by the user is refused and only hides the window, so calls can still bring it back;
// closeForGood() really ends it. The next window has to open where this one stood.
void TstCallControls::closingHidesUntilTheProgramEnds() {
    QRect stored;
    {
        CallWindowRig rig(UaCsta);
        TCallWindowForm& window = *rig.window;
        window.show();
        window.setGeometry(120, 80, 640, 600);
        // Read back instead of taken from the numbers above, since the window system may place the
        // window differently.
        stored = window.geometry();
        QVERIFY(!window.close());
        QVERIFY(window.isHidden());
        QVERIFY(window.closeForGood());
    }
    // The first rig is gone when its block ends, so the second one can learn the geometry only
    // from what was stored.
    CallWindowRig again(UaCsta);
    QCOMPARE(again.window->geometry(), stored);
}

// Covers the parts of the window that need no call: the main menu that Alt shows and Escape hides,
// the pages of which one tab is shown at a time, and the side menu with its two widths.
void TstCallControls::altShowsTheMainMenuAndPagesSwitch() {
    CallWindowRig rig(UaCsta);
    TCallWindowForm& window = *rig.window;
    window.show();
    window.activateWindow();
    // Keyboard focus exists only in the active window; hasFocus() below would fail without this
    // wait.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(childNamed<QMenuBar>(window, "MainMenu")->isHidden());
    QTest::keyClick(childNamed<QLineEdit>(window, "EdiNumberToDial"), Qt::Key_Alt);
    QVERIFY(!childNamed<QMenuBar>(window, "MainMenu")->isHidden());
    QCOMPARE(childNamed<QMenuBar>(window, "MainMenu")->actions().size(), 4);
    QTest::keyClick(childNamed<QLineEdit>(window, "EdiNumberToDial"), Qt::Key_Escape);
    QVERIFY(childNamed<QMenuBar>(window, "MainMenu")->isHidden());
    // Escape has to give the focus back to the number field, so that typing can go on.
    QVERIFY(childNamed<QLineEdit>(window, "EdiNumberToDial")->hasFocus());

    QTabWidget* pages = childNamed<QTabWidget>(window, "PCClient");
    // Collects the captions of the visible tabs in their order. Hidden pages stay in the tab
    // widget, so count() alone would not tell what the user sees.
    const auto shownTabs = [pages] {
        QStringList captions;
        for (int i = 0; i < pages->count(); ++i) {
            if (pages->isTabVisible(i))
                captions << pages->tabText(i);
        }
        return captions;
    };
    QCOMPARE(shownTabs(), QStringList{"Anrufliste"});
    childNamed<QAction>(window, "ActSoftphone")->trigger();
    QCOMPARE(shownTabs(), QStringList{"Softphone"});
    QCOMPARE(pages->currentWidget(), childNamed<QWidget>(window, "TSSoftphone"));
    childNamed<QAction>(window, "ActHome")->trigger();
    QCOMPARE(pages->currentWidget(), childNamed<QWidget>(window, "TSAnrufliste"));

    // The side menu is 53 wide with pictures only and 115 with captions. The hint names what the
    // next click does, so it changes along with the width.
    QCOMPARE(childNamed<QWidget>(window, "SplitView")->width(), 53);
    childNamed<QToolButton>(window, "imgMenu")->click();
    QCOMPARE(childNamed<QWidget>(window, "SplitView")->width(), 115);
    QCOMPARE(childNamed<QToolButton>(window, "imgMenu")->toolTip(),
             QString("Menü-Beschriftung verbergen ..."));
    childNamed<QToolButton>(window, "imgMenu")->click();
    QCOMPARE(childNamed<QToolButton>(window, "imgMenu")->toolTip(), QString("Menü erweitern ..."));
}

// The main function needs just the class declaration above, so the remaining test functions may
// follow it.
QTEST_MAIN(TstCallControls)
// Each alarm button shows a picture of its own (a wrong button pressed calls the wrong helpers)
// and its hint names the alarm.
void TstCallControls::alarmsHaveFourPicturesAndNamedHints() {
    // Walks the four alarm actions and compares each picture with those already seen, so a pair of
    // equal ones is found at the second of them.
    CallWindowRig rig(Tapi);
    const std::pair<const char*, const char*> alarms[] = {{"ActionAlarmHilfe", "Hilferuf"},
                                                          {"ActionAlarmFeuer", "Feuer"},
                                                          {"ActionAlarmPolizei", "Polizei"},
                                                          {"ActionAlarmAmok", "Amok"}};
    QList<QImage> pictures;
    for (const auto& [name, alarm] : alarms) {
        const QAction* action = rig.window->findChild<QAction*>(QLatin1String(name));
        QVERIFY(action);
        // The word has to be part of the hint; the rest of its wording is free.
        QVERIFY2(action->toolTip().contains(QLatin1String(alarm)), name);
        const QImage picture = action->icon().pixmap(24).toImage();
        QVERIFY2(!picture.isNull(), name);
        // QImage compares the pixels, so one picture stored under two names is found as well.
        QVERIFY2(!pictures.contains(picture), name);
        pictures << picture;
    }
    // Shown first, so that the alarm category has its final size when its picture is taken.
    rig.window->show();
    keepPicture(rig.get<QWidget>("CatMenuAlarme"), "alarmknoepfe");
}

#include "tst_callcontrols.moc"

// The status bar's call progress wakes the program every second only while there is a call.
void TstCallControls::callProgressIsRefreshedOnlyWhileALinkHasCalls() {
    // The timer is watched through its active state: it has to rest without a call, run from the
    // first ring on and rest again after the hang-up.
    CallWindowRig rig(Tapi);
    auto* refresh = rig.window->findChild<QTimer*>(QStringLiteral("TimCallProgress"));
    QVERIFY(refresh);
    // Waited for, because the timer may still be running when the window has just been built.
    QTRY_VERIFY(!refresh->isActive());
    const quint32 call = rig.sim.incomingCall(0, QStringLiteral("4711"));
    QTRY_VERIFY(refresh->isActive());
    // still ringing after a few refreshes
    QTest::qWait(2500);
    QVERIFY(refresh->isActive());
    rig.sim.farEndHangup(call);
    QTRY_VERIFY(!refresh->isActive());
}

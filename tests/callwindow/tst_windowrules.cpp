// Windows stay where the user can use them: the softphone page keeps the window's width,
// dialogs open over a call window that stays on top and fully on the screen, the call list
// comes back after a call, and a running call shows its state and duration.
#include "CallWindowRig.h"
#include "FakeSipClient.h"
#include "ScriptedPrompter.h"
#include "SettingsPage.h"

#include "app/settings/PageUserSettings.h"
#include "callwindow/CallStatusBar.h"
#include "callwindow/contact/ContactPanel.h"
#include "links/DeviceLinks.h"
#include "links/TDFKeypad.h"
#include "links/sip/TFLinkSip.h"
#include "links/tapi/TFLinkTapi.h"
#include "widgets/DialogPlacement.h"
#include "widgets/QtPrompter.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QWindow>

using namespace qvn;
using namespace qvn::test;

namespace {
// How a dialog stood when it opened.
struct DialogSeen {
    QString title;
    // The top-level window that the dialog's parent belongs to, or null if the dialog has no
    // parent.
    QWidget* ownerWindow = nullptr;
    // The parent as the window system sees it, which decides what the dialog is stacked above. It
    // can differ from the widget parent, so it is noted separately.
    QWindow* transientParent = nullptr;
    bool staysOnTop = false;
};

// Answers the next dialog that opens (a box runs its own event loop) and notes how it stood.
class DialogWatch : public QObject {
public:
    // Polling starts at once, so the watch has to be created before the call that opens the box:
    // that call returns only after the box is closed.
    DialogWatch() {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // A dialog that is not shown yet is left for the next tick, since its native window
            // and transient parent may not be there before.
            if (!dialog || !dialog->isVisible())
                return;
            // One watch answers one dialog; a further one needs a new watch.
            m_timer.stop();
            // Noted before reject(), as the dialog may be gone afterwards. The values stand in the
            // order in which DialogSeen declares its fields.
            seen = {dialog->windowTitle(),
                    dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr,
                    dialog->windowHandle() ? dialog->windowHandle()->transientParent() : nullptr,
                    dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint)};
            dialog->reject();
        });
        m_timer.start();
    }
    DialogSeen seen;

private:
    QTimer m_timer;
};

// The area without task bars and the like, so a window inside it is not covered by them.
QRect screenArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}
} // namespace

class TstWindowRules : public QObject {
    Q_OBJECT
    ScriptedPrompter prompter;

private Q_SLOTS:
    // Messages from one test must not be counted in the next. Unlike a check in cleanup(), this
    // does not fail a test for messages it has left over.
    void init() { prompter.clear(); }
    void softphonePageKeepsTheWindowWidth_data();
    void softphonePageKeepsTheWindowWidth();
    void boxesOpenOverTheCallWindowThatStaysOnTop();
    void boxOpenBeforeTheCallIsLiftedAboveTheWindow();
    void linkDialogsBelongToTheCallWindow();
    void keypadSitsBesideTheWindowOnTheScreen_data();
    void keypadSitsBesideTheWindowOnTheScreen();
    void callEndReturnsToTheCallList_data();
    void callEndReturnsToTheCallList();
    void heldCallShowsItsStateAndDuration();
    void cutTextsShowWholeInTheirTooltip();
    void presenceEntryFollowsTheColleagueNetwork();

private:
    // The TAPI call window visible and staying on top after an incoming call, the call answered.
    static void answerCallOnTopWindow(CallWindowRig& rig);
};

// Used by several tests as their starting point. A failing macro leaves only this function, so
// callers have to ask QTest::currentTestFailed() before they go on.
void TstWindowRules::answerCallOnTopWindow(CallWindowRig& rig) {
    rig.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    rig.sim.incomingCall(0, QStringLiteral("4711"));
    // The call itself puts the window on top. Each step waits for its visible effect, because the
    // simulated call is reported with a delay.
    QTRY_VERIFY(rig.window->windowFlags() & Qt::WindowStaysOnTopHint);
    QTRY_VERIFY(rig.button("ButAnrufen")->isEnabled());
    rig.button("ButAnrufen")->click();
    // The keypad button becomes available once the call is answered, so it serves as the sign that
    // the call is connected.
    QTRY_VERIFY(rig.button("ButKeypad")->isEnabled());
}

void TstWindowRules::softphonePageKeepsTheWindowWidth_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("design width") << 780;
    QTest::newRow("wide") << 1500;
}

// Every layout pass of the line buttons used to widen the page, and with it the window.
void TstWindowRules::softphonePageKeepsTheWindowWidth() {
    QFETCH(int, width);
    // The rig starts with TAPI, and a SIP link is added as the second device. The softphone page
    // shows its line buttons only after the switch to that device.
    CallWindowRig rig(Tapi);
    rig.addSecondSip();
    TCallWindowForm& window = *rig.window;
    window.resize(width, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    rig.button("SBSecondDevice")->click();
    childNamed<QAction>(window, "ActSoftphone")->trigger();
    TFLinkSip* sip = rig.form->deviceLinks().sip();
    // a caller name longer than a third of the page
    sip->lineButton(0)->setText(QString(120, QLatin1Char('7')));
    // A page that widens a little with each layout pass needs several passes to show it, so the
    // event loop is turned 25 times before measuring.
    for (int pass = 0; pass < 25; ++pass) {
        QCoreApplication::processEvents();
        QTest::qWait(1);
    }
    QCOMPARE(window.width(), width);
    QVERIFY(childNamed<QWidget>(window, "PanSoftphone")->width() < width);
    // The width of the first button is the measure for the others. One pixel of difference is
    // allowed, since the panel's width need not divide evenly.
    const int each = sip->lineButton(0)->width();
    for (int line = 0; line < TFLinkSip::LineCount; ++line) {
        QVERIFY2(qAbs(sip->lineButton(line)->width() - each) <= 1,
                 qPrintable(QString::number(line)));
        QVERIFY(sip->lineButton(line)->geometry().right() < sip->PanSipLines->width());
    }
    // The buttons must also fill the panel, leaving less than 30 pixels for gaps and margins. In a
    // panel 600 pixels wide each button has to be wider than 190.
    QVERIFY(3 * each > sip->PanSipLines->width() - 30);
}

void TstWindowRules::boxesOpenOverTheCallWindowThatStaysOnTop() {
    CallWindowRig rig(Tapi);
    answerCallOnTopWindow(rig);
    if (QTest::currentTestFailed())
        return;
    // The scripted prompter opens no windows, so a real one takes its place for this test. The
    // previous one is put back at the end.
    QtPrompter boxes;
    Prompter* previous = setPrompter(&boxes);
    TCallWindowForm& window = *rig.window;
    // A box belongs to the window that is active when it opens, so the call window has to be
    // active first.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    {
        // Each box gets a watch in a block of its own, so that what was seen of one is not taken
        // for the next.
        DialogWatch watch;
        info(QStringLiteral("Hinweis für den Test"));
        QCOMPARE(watch.seen.title, QString("Info"));
        QCOMPARE(watch.seen.ownerWindow, &window);
        QCOMPARE(watch.seen.transientParent, window.windowHandle());
        QVERIFY(watch.seen.staysOnTop);
    }
    {
        DialogWatch watch;
        // The watch rejects the input box, and a rejected input has no value, not an empty text.
        QCOMPARE(qvn::prompter().inputText(QStringLiteral("Verbinden mit ..."),
                                           QStringLiteral("Rufnummer:"), {}),
                 std::nullopt);
        QCOMPARE(watch.seen.ownerWindow, &window);
        QVERIFY(watch.seen.staysOnTop);
    }
    // Another window of the program is active: the box is its own, yet never behind the call
    // window.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    {
        DialogWatch watch;
        // The box takes the active window as its owner, but still has to stay on top because the
        // call window does. Otherwise the call window would cover it.
        showException(std::runtime_error("kaputt"));
        QCOMPARE(watch.seen.ownerWindow, &other);
        QVERIFY(watch.seen.staysOnTop);
    }
    setPrompter(previous);
}

// A box that was open before the call (a start-up hint with no window to belong to) would be
// covered by the window once it stays on top, and as a modal box it would block the window.
void TstWindowRules::boxOpenBeforeTheCallIsLiftedAboveTheWindow() {
    CallWindowRig rig(Tapi);
    rig.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    QtPrompter boxes;
    Prompter* previous = setPrompter(&boxes);
    // The results are stored here and checked after the box is closed. A failing macro inside the
    // lambda would return early and leave info() waiting.
    bool lifted = false;
    bool stillOpen = false;
    // runs inside the box's own event loop, and always closes the box
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box)
            return;
        const bool onTopBefore = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        // The call comes in while the box is open, and the events that lift the window are handled
        // inside the box's own loop.
        rig.sim.incomingCall(0, QStringLiteral("4711"));
        QTest::qWaitFor([&rig] { return rig.window->windowFlags() & Qt::WindowStaysOnTopHint; });
        // The flag is checked on the widget and on its native window, since only the latter has an
        // effect on the screen. `onTopBefore` makes sure that the call has caused the change.
        lifted = !onTopBefore && box->windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
                 box->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
        // Changing the flags of a widget can hide it, so the box must be shown to be still visible
        // and still the modal one.
        stillOpen = box->isVisible() && QApplication::activeModalWidget() == box;
        box->accept();
    });
    // Blocks until the lambda queued above has accepted the box.
    info(QStringLiteral("Es ist kein Datenverzeichnis eingestellt."));
    setPrompter(previous);
    QVERIFY(lifted);
    QVERIFY(stillOpen);
}

// The transfer and conference dialogs are centred on the screen, the forwarding dialog sits
// by the window, all of them over the call window and freed with their link.
void TstWindowRules::linkDialogsBelongToTheCallWindow() {
    CallWindowRig rig(Tapi);
    answerCallOnTopWindow(rig);
    if (QTest::currentTestFailed())
        return;
    TCallWindowForm& window = *rig.window;
    TFLinkTapi* tapi = rig.form->deviceLinks().tapi();
    tapi->action("TransferAction")->trigger();
    auto* transfer = window.findChild<QDialog*>(QStringLiteral("DFTapiTransfer"));
    QVERIFY(transfer);
    QTRY_VERIFY(transfer->isVisible());
    QCOMPARE(transfer->windowHandle()->transientParent(), window.windowHandle());
    QVERIFY(transfer->windowFlags() & Qt::WindowStaysOnTopHint);
    // One pixel of tolerance, because the centre of a rectangle with an even width is rounded.
    QVERIFY(qAbs(transfer->frameGeometry().center().x() - screenArea().center().x()) <= 1);
    QVERIFY(screenArea().contains(transfer->frameGeometry()));
    transfer->close();

    // Only about 100 pixels of the window are left on the screen, so a dialog placed by it would
    // stick out unless it is moved back inside.
    window.move(screenArea().right() - 100, screenArea().top() + 10);
    tapi->ShowForwardDialog();
    QWidget* forward = window.findChild<QWidget*>(QStringLiteral("DFTapiForward"));
    // The dialog is a child of the call window and yet a window of its own; the ownership is what
    // findChild() relies on.
    QVERIFY(forward && forward->isWindow());
    QVERIFY(screenArea().contains(forward->frameGeometry()));
    // Becomes null when the dialog is deleted, which is how the test sees that it went with its
    // link.
    QPointer<QWidget> alive(forward);
    rig.choose(UaCsta); // frees the TAPI link
    QVERIFY(!alive);
}

void TstWindowRules::keypadSitsBesideTheWindowOnTheScreen_data() {
    // windowLeft is counted from the left edge of the screen area. 400 pixels leave room for the
    // keypad on the left, 0 leaves none and sends it to the right.
    QTest::addColumn<int>("windowLeft");
    QTest::addColumn<bool>("onTheLeft");
    QTest::newRow("room on the left") << 400 << true;
    QTest::newRow("window at the screen's edge") << 0 << false;
}

void TstWindowRules::keypadSitsBesideTheWindowOnTheScreen() {
    QFETCH(int, windowLeft);
    QFETCH(bool, onTheLeft);
    CallWindowRig rig(Tapi);
    TCallWindowForm& window = *rig.window;
    // Kept narrow so that the keypad also finds room on the right. Size and place are set before
    // the call, since the keypad goes by where the window stands when it opens.
    window.resize(360, 500);
    window.move(screenArea().left() + windowLeft, screenArea().top() + 20);
    answerCallOnTopWindow(rig);
    if (QTest::currentTestFailed())
        return;
    rig.button("ButKeypad")->click();
    TFLinkTapi* tapi = rig.form->deviceLinks().tapi();
    QVERIFY(tapi->DFKeypad);
    TDFKeypad& keypad = *tapi->DFKeypad;
    QCOMPARE(keypad.windowHandle()->transientParent(), window.windowHandle());
    QVERIFY(keypad.windowFlags() & Qt::WindowStaysOnTopHint);
    // Frames are compared, not client areas, so title bars and borders count as well.
    const QRect pad = keypad.frameGeometry();
    const QRect outer = window.frameGeometry();
    QVERIFY2(screenArea().contains(pad), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                        .arg(pad.x())
                                                        .arg(pad.y())
                                                        .arg(pad.width())
                                                        .arg(pad.height())));
    QCOMPARE(pad.top(), outer.top());
    // QRect::right() is the last column inside. With the window's left edge at 400 the keypad ends
    // at 398, with its right edge at 359 the keypad starts at 361; one pixel stays free either
    // way.
    if (onTheLeft)
        QCOMPARE(pad.right() + 1, outer.left() - 1);
    else
        QCOMPARE(pad.left(), outer.right() + 2);
    // Freed with its link: it then counts as closed.
    QPointer<TDFKeypad> alive(&keypad);
    rig.choose(UaCsta);
    QVERIFY(!alive);
}

void TstWindowRules::callEndReturnsToTheCallList_data() {
    // The three rows show that the setting alone is not enough: the call list returns only if the
    // setting is on and no other call is running.
    QTest::addColumn<bool>("backToCallLog");
    QTest::addColumn<bool>("secondCall");
    QTest::addColumn<bool>("callListShown");
    QTest::newRow("back to the call list") << true << false << true;
    QTest::newRow("setting off") << false << false << false;
    QTest::newRow("another call still runs") << true << true << false;
}

// No contact is looked up (CBKontaktSuchen off), yet the window returns as the setting says.
void TstWindowRules::callEndReturnsToTheCallList() {
    QFETCH(bool, backToCallLog);
    QFETCH(bool, secondCall);
    QFETCH(bool, callListShown);
    CallWindowRig rig(Tapi);
    auto* settings = settingsPage<PageUserSettings>(rig.form);
    settings->CBKontaktSuchen->setChecked(false);
    settings->CBBackToCallLog->setChecked(backToCallLog);
    TCallWindowForm& window = *rig.window;
    // The id is kept so that exactly this call can be ended while the second one goes on.
    const quint32 call = rig.sim.incomingCall(0, QStringLiteral("4711"));
    // The incoming call brings up the softphone page. Waiting for it makes sure that there is a
    // page to return from.
    QTRY_COMPARE(childNamed<QTabWidget>(window, "PCClient")->currentWidget(),
                 childNamed<QWidget>(window, "TSSoftphone"));
    if (secondCall) {
        rig.sim.incomingCall(0, QStringLiteral("4712"));
        // The second call has to be listed before the first one ends, or the window would take the
        // first for the last.
        QTRY_COMPARE(rig.form->deviceLinks().tapi()->LVTapi->topLevelItemCount(), 2);
    }
    rig.sim.farEndHangup(call);
    // Serves as the sign that the end of the call has been handled. Two rows expect the page to
    // stay, and without this wait their check would pass before anything had happened.
    QTRY_VERIFY(window.findChild<ContactPanel*>()->PanKontaktUnbekannt->isHidden());
    QCOMPARE(childNamed<QTabWidget>(window, "PCClient")->currentWidget(),
             callListShown ? childNamed<QWidget>(window, "TSAnrufliste")
                           : childNamed<QWidget>(window, "TSSoftphone"));
}

void TstWindowRules::heldCallShowsItsStateAndDuration() {
    CallWindowRig rig(Sip);
    TFLinkSip* sip = rig.form->deviceLinks().sip();
    QTRY_VERIFY(sip->registered());
    // The cast relies on the rig giving the SIP link a FakeSipClient; the same holds for the
    // FakeCall further down.
    auto& client = static_cast<FakeSipClient&>(sip->client());
    rig.get<QLineEdit>("EdiNumberToDial")->setText(QStringLiteral("0221 5555"));
    rig.button("ButAnrufen")->click();
    auto call = std::static_pointer_cast<FakeCall>(sip->lineCall(0));
    QVERIFY(call);
    client.remoteAnswers(call);
    QTRY_COMPARE(call->State(), csActive);
    // The duration is set by hand so that the text is fixed: 83 seconds are 1 minute and 23
    // seconds, "00:01:23". UpdateLineLamps() then refreshes the display without waiting.
    call->duration = 83;
    sip->UpdateLineLamps();
    QVERIFY(sip->MemoDisplaySip->toPlainText().contains("Verbunden 00:01:23"));
    QVERIFY(!rig.button("ButHalten")->isChecked());

    QTRY_VERIFY(rig.button("ButHalten")->isEnabled());
    rig.button("ButHalten")->click();
    QTRY_COMPARE(call->State(), csHold);
    // The button follows the state of the call, so it is awaited after the call has reached
    // csHold.
    QTRY_VERIFY(rig.button("ButHalten")->isChecked());
    // No refresh is called this time: the status bar and the display have to pick up the 95
    // seconds, "00:01:35", by themselves while the call is on hold.
    call->duration = 95;
    QTRY_COMPARE(rig.panel(1).text, QString("Gehalten 00:01:35 – sip: 2001@pbx.example"));
    // The number was typed as "0221 5555" and shows as dialled: the blank is dropped and a 0 is
    // put in front, giving 002215555.
    QTRY_COMPARE(sip->MemoDisplaySip->toPlainText(),
                 QString("Leitung 1 abgehend\n002215555\nGehalten 00:01:35"));

    // The same button takes the call back from hold.
    rig.button("ButHalten")->click();
    QTRY_COMPARE(call->State(), csActive);
    QTRY_VERIFY(!rig.button("ButHalten")->isChecked());
    rig.button("ButAuflegen")->click();
    // Once the call has ended, the panel drops state and duration and shows just the account.
    QTRY_COMPARE(rig.panel(1).text, QString("sip: 2001@pbx.example"));
    QVERIFY(!rig.button("ButHalten")->isChecked());
}

// The status bar's panels and the softphone's line buttons cut a long text; the tooltip
// shows it whole.
void TstWindowRules::cutTextsShowWholeInTheirTooltip() {
    CallWindowRig rig(Sip);
    TFLinkSip* sip = rig.form->deviceLinks().sip();
    QTRY_VERIFY(sip->registered());
    rig.window->resize(780, 700);
    rig.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    auto* bar = rig.window->findChild<CallStatusBar*>();
    const QString longText =
        QStringLiteral("Verbunden 00:00:01 – tapi: Nebenstelle 4711 an der Telefonanlage im "
                       "zweiten Stock des Hauses");
    // The first text is too long for its panel and the second one fits, so both cases stand side
    // by side in one bar.
    bar->setPanels({StatusPanel{-1, longText}, StatusPanel{-1, QStringLiteral("kurz")}, {}});
    // Returns the tooltip that the given panel shows, or an empty text if it shows none. The old
    // tooltip is hidden and waited for first, otherwise it could be taken for the new one.
    const auto tooltipAt = [bar](int panel) {
        QToolTip::hideText();
        QTest::qWaitFor([] { return !QToolTip::isVisible(); });
        // Aims 30 pixels into the panel; the widths of the panels before it are added up.
        int x = 30;
        for (int i = 0; i < panel; ++i)
            x += bar->panelWidth(i);
        const QPoint pos(x, bar->height() / 2);
        // The help event is sent directly to the bar, so the test depends neither on the mouse
        // pointer nor on the hover delay.
        QHelpEvent help(QEvent::ToolTip, pos, bar->mapToGlobal(pos));
        QApplication::sendEvent(bar, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    QCOMPARE(tooltipAt(0), longText);
    QCOMPARE(tooltipAt(1), QString()); // whole already
    // Leaves no tooltip open for the second half of the test.
    QToolTip::hideText();

    auto& client = static_cast<FakeSipClient&>(sip->client());
    const QString caller =
        QStringLiteral("Sehr Langer Anrufername <sip:0221987654321@pbx.example>");
    auto call = client.remoteCalls(caller);
    QTRY_COMPARE(sip->lineButton(0)->toolTip(), call->RemoteUser());
    // Makes sure that the name really is wider than the button, as the tooltip is meant for texts
    // that are cut.
    QVERIFY(sip->lineButton(0)->fontMetrics().horizontalAdvance(call->RemoteUser()) >
            sip->lineButton(0)->width());
    // With the call gone the button has no text to complete, so its tooltip has to be emptied too.
    client.remoteHangsUp(call);
    QTRY_COMPARE(sip->lineButton(0)->toolTip(), QString());
}

// The left menu's "Präsenz" button is there only while the colleague network shows presence.
void TstWindowRules::presenceEntryFollowsTheColleagueNetwork() {
    CallWindowRig rig(Tapi);
    rig.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    QToolButton* presence = nullptr;
    // The button is recognised by its default action, ActTethering, and not by an object name.
    for (auto* button : rig.get<QWidget>("CatMenuItems")->findChildren<QToolButton*>())
        if (button->defaultAction() == childNamed<QAction>(*rig.window, "ActTethering"))
            presence = button;
    QVERIFY(presence);
    // Hidden until the network reports presence. The window itself is exposed by now, so
    // isVisible() speaks for the button and not for a hidden parent.
    QVERIFY(!presence->isVisible());
    rig.window->setPresenceShown(true);
    QVERIFY(presence->isVisible());
    // Switched off again to show that the entry follows the state both ways and does not stay once
    // it has been shown.
    rig.window->setPresenceShown(false);
    QVERIFY(!presence->isVisible());
}

QTEST_MAIN(TstWindowRules)
#include "tst_windowrules.moc"

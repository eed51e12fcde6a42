/*
 * Runs the TAPI link in-process against a simulated telephone system and compares what the two
 * sides end up with: journal rows, the link's signals, its call list, actions and dialogs, and the
 * calls the simulator holds. init() gives each test a new simulator, data module and default
 * settings; the test then opens its own link and plays both parties, the user through actions and
 * public methods, the far end through the simulator. Call events reach the link through the event
 * loop, so their effects are awaited with QTRY_ macros. Boxes and input prompts go to a scripted
 * prompter, which supplies prepared answers and records what was shown.
 */
#include "DataModuleFixture.h"
#include "JournalRows.h"
#include "LinkSettingsValues.h"
#include "ScriptedPrompter.h"

#include "links/LinkDebugWindow.h"
#include "links/TDFKeypad.h"
#include "links/tapi/CallStateImages.h"
#include "links/tapi/TDFTapiForward.h"
#include "links/tapi/TDFTapiKonferenz.h"
#include "links/tapi/TDFTapiTransfer.h"
#include "links/tapi/TFLinkTapi.h"
#include "telephony/line/ThbTapiAddress.h"
#include "telephony/line/ThbTapiCall.h"
#include "telephony/line/ThbTapiLine.h"
#include "telephony/linesim/SimulatedTelephonyService.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

using namespace qvn;
using namespace qvn::test;

class TstLinkTapi : public QObject {
    Q_OBJECT
    std::unique_ptr<DataModuleFixture> data;
    // Sole owner of the simulator. The provider setting only gets the raw pointer, so it has to be
    // reset before this object is replaced.
    std::unique_ptr<SimulatedTelephonyService> sim;
    // Lives as long as the test object, so texts recorded in one test would still be there in the
    // next if init() did not clear them.
    ScriptedPrompter prompter;
    // The link reads this object while it runs: tests switch debugging on or choose a line after
    // the link was built, and it takes effect.
    LinkSettingsValues settings;

    // The expression is SQL and yields one string per journal row. Comparing with a one-element
    // list therefore also checks that there is exactly one row; an aggregate such as count(*)
    // gives a single string.
    QStringList journal(const QString& expr) { return journalRows(data->dm, expr); }
    // The link on the first line of the simulated telephone system, open.
    std::unique_ptr<TFLinkTapi> openLink() {
        // The link works on the data module of this test. It is held in a local variable of the
        // test, so it is gone before the next init() replaces that module.
        auto link = std::make_unique<TFLinkTapi>(settings, &data->dm);
        // Failure is handed back as null because QVERIFY returns without a value and cannot be
        // used in a function with a result. Every caller checks the pointer with its own QVERIFY.
        if (link->ActivateDevice(0) != LinkResult::Ok)
            return nullptr;
        return link;
    }

    // The link's dialog of type T among the program's windows (none: no window to own it).
    template <class T> static T* topLevel() {
        // Hidden windows are in this list too, so a null result means the dialog is really gone
        // and not merely closed from view. With two dialogs of one type the first found would win;
        // a test that opens a second one waits for the first to vanish.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<T*>(window))
                return dialog;
        }
        return nullptr;
    }

    static QString firstRow(const TFLinkTapi& link, int column) {
        QTreeWidgetItem* item = link.LVTapi->topLevelItem(0);
        return item ? item->text(column) : QString("<none>");
    }

private Q_SLOTS:
    void init();
    // Runs after failed tests as well, so the provider does not point to the old simulator when
    // init() replaces it.
    void cleanup() { setTelephonyProvider(nullptr); }
    void incomingCallGetsOneRowInEitherEventOrder_data();
    void incomingCallGetsOneRowInEitherEventOrder();
    void busyCallKeepsNoConnectTime();
    void debugBlockOfCallBeginHasItsLabelsInOrder();
    void removedLineGoesOffline();
    void lineListReachesTheSettingsAndTheChosenLineOpens();
    void actionsFollowTheSelectedIncomingCall();
    void callActionDialsTheTranslatedFieldAndHangUpStaysOn();
    void pickupAsksForTheExtensionWhenTheGroupHasNoCall();
    void forwardingSetShownAndCleared();
    void transferBlindAndAnnounced();
    void conferenceWithOneCallCallsTheSecondParty();
    void conferenceOfTwoCallsAndLeavingIt();
    void lineStateWordsFollowTheCall_data();
    void lineStateWordsFollowTheCall();
};

void TstLinkTapi::init() {
    prompter.clear();
    sim = std::make_unique<SimulatedTelephonyService>();
    setTelephonyProvider(sim.get());
    // The new fixture is constructed before the assignment destroys the previous one, so from the
    // second test on two of them exist for a moment.
    data = std::make_unique<DataModuleFixture>();
    // A failure here makes QtTest skip the test function, so no test runs on a data module that
    // did not open.
    QVERIFY(data->open());
    settings = LinkSettingsValues();
}

void TstLinkTapi::incomingCallGetsOneRowInEitherEventOrder_data() {
    QTest::addColumn<bool>("callInfoFirst");
    QTest::newRow("call begin first") << false;
    QTest::newRow("caller information first") << true;
}

// Call begin and caller information can arrive in either order, and each may be the first to need
// a journal row. Whichever comes second has to find the existing row and not add another.
void TstLinkTapi::incomingCallGetsOneRowInEitherEventOrder() {
    QFETCH(bool, callInfoFirst);
    sim->setCallInfoFirst(callInfoFirst);
    auto link = openLink();
    QVERIFY(link);
    // The spies have to exist before the call is placed, as they record only what is emitted after
    // their construction.
    QSignalSpy began(link.get(), &TFLinkTapi::incomingCallBegan);
    QSignalSpy lookup(link.get(), &TFLinkTapi::callerNumberKnown);
    QSignalSpy ended(link.get(), &TFLinkTapi::callEnded);
    const quint32 call = sim->incomingCall(0, "+49 221 4711", "Anna Berg");
    // The journal holds the number in national form: "+49 221 4711" becomes 02214711. The signals
    // checked further down still carry it as the line delivered it.
    QTRY_COMPARE(journal("CallID || '|' || Richtung || '|' || CallerID || '|' || CalledID || "
                         "'|' || Name"),
                 QStringList{QString::number(call) + "|kom|02214711|201|Anna Berg"});
    // Answering before the far end hangs up is what gives the row a connect time, and with it the
    // duration in seconds expected below.
    link->hbTapiLine1->call(0)->answer();
    QTRY_COMPARE(journal("Connect IS NOT NULL"), QStringList{"1"});
    sim->farEndHangup(call);
    QTRY_COMPARE(journal("(Disconnect IS NOT NULL) || '|' || (DauerSek IS NOT NULL)"),
                 QStringList{"1|1"});
    QCOMPARE(journal("count(*)"), QStringList{"1"});
    QCOMPARE(began.size(), 1);
    QCOMPARE(began.first(), (QList<QVariant>{"Anna Berg", "+49 221 4711"}));
    // The number may be announced more than once, depending on the event order, so only the first
    // announcement is checked and the count is left open.
    QVERIFY(!lookup.isEmpty());
    QCOMPARE(lookup.first().first().toString(), QString("+49 221 4711"));
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.first().first().toBool(), true);
    QCOMPARE(prompter.exceptions(), QStringList());
}

void TstLinkTapi::busyCallKeepsNoConnectTime() {
    auto link = openLink();
    QVERIFY(link);
    QCOMPARE(link->DialNumber("00221555"), LinkResult::Ok); // dial form: outside-line digit first
    QTRY_COMPARE(sim->calls().size(), 1);
    const quint32 call = sim->calls().first().callId;
    sim->farEndBusy(call);
    link->hbTapiLine1->call(0)->drop();
    // The row is closed but has neither connect time nor duration, since nobody answered. The
    // dialed 00221555 is stored as 0221555, without the outside-line digit.
    QTRY_COMPARE(journal("Richtung || '|' || CalledID || '|' || (Disconnect IS NOT NULL) || "
                         "'|' || (Connect IS NULL) || '|' || (Dauer IS NULL)"),
                 QStringList{"geh|0221555|1|1|1"});
}

void TstLinkTapi::debugBlockOfCallBeginHasItsLabelsInOrder() {
    auto link = openLink();
    QVERIFY(link);
    settings.setDebugging(LinkKind::Tapi, true);
    LinkDebugWindow log(*link);
    // The expected block depends on this order. With call begin first there is no row yet, so the
    // update reports 0 affected rows and the insert follows.
    sim->setCallInfoFirst(false);
    const quint32 call = sim->incomingCall(0, "4711", "Anna");
    // This is the last line of the block; once it is in the memo, the lines before it are there
    // too.
    QTRY_VERIFY(log.memo()->toPlainText().contains(" CreateRecordLog->Execute()"));
    const QStringList expected{" OnCallBegin",
                               " CallID: " + QString::number(call),
                               " Handle: " + QString::number(link->hbTapiLine1->call(0)->handle()),
                               " CallerID: 4711",
                               " CalledID: 201",
                               " CallerIDName: Anna",
                               " CalledIDName: Nebenstelle 201",
                               " Outgoing: 0",
                               " Incomming: 1",
                               "",
                               " UpdRecordLogCallerID->RowsAffected = 0",
                               " CreateRecordLog->Execute()"};
    const QStringList memo = log.memo()->toPlainText().split('\n');
    // indexOf() with a regular expression has to match the whole line, so the leading ".*" is
    // needed to cover the time stamp.
    const qsizetype begin = memo.indexOf(QRegularExpression(".* OnCallBegin"));
    QVERIFY(begin >= 0);
    const QStringList block = memo.mid(begin, expected.size());
    // mid() returns fewer lines when the memo ends early. Without this check the loop would index
    // past the end of the block.
    QCOMPARE(block.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        // Each line is the time stamp followed by its label; the block's end line is empty.
        QVERIFY2(expected[i].isEmpty() ? block[i].isEmpty() : block[i].endsWith(expected[i]),
                 qPrintable(block[i] + " <> " + expected[i]));
    }
}

void TstLinkTapi::removedLineGoesOffline() {
    auto link = openLink();
    QVERIFY(link);
    QSignalSpy online(link.get(), &DeviceLink::onlineChanged);
    QSignalSpy state(link.get(), &DeviceLink::deviceStateChanged);
    sim->removeLine(0);
    QTRY_COMPARE(online.size(), 1);
    QCOMPARE(online.first().first().toBool(), false);
    // Unlike the online signal, which must come exactly once, the state signal may come several
    // times while the line goes away.
    QVERIFY(state.size() >= 1);
    QVERIFY(!link->isDeviceActive());
}

// The link reports the service's lines and opens the one the settings name.
void TstLinkTapi::lineListReachesTheSettingsAndTheChosenLineOpens() {
    // Built without a data module: listing the lines and opening or closing one is done here
    // without any call, so nothing has to be journaled.
    TFLinkTapi link(settings, nullptr);
    QSignalSpy listed(&link, &TFLinkTapi::linesListed);
    link.reportToSettings();
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.first().first().toStringList(),
             (QStringList{"Nebenstelle 201", "Nebenstelle 202"}));
    // The index counts from 0, so 1 is the second listed line, "Nebenstelle 202". ActivateDevice()
    // without an argument takes the line from the settings.
    settings.tapiLine = 1;
    QCOMPARE(link.ActivateDevice(), LinkResult::Ok);
    QCOMPARE(link.deviceName(), QString("Nebenstelle 202"));
    QCOMPARE(link.DeactivateDevice(), LinkResult::Ok);
    QVERIFY(!link.isDeviceActive());
}

// Row image and texts follow the call; the actions act on the selected row's call.
void TstLinkTapi::actionsFollowTheSelectedIncomingCall() {
    auto link = openLink();
    QVERIFY(link);
    QLineEdit field;
    link->setDialField(&field);
    QAction* call = link->action("CallAction");
    QAction* hangUp = link->action("HangUpAction");
    QAction* hold = link->action("HoldAction");
    QAction* pickup = link->action("PickupAction");
    QVERIFY(!call->isEnabled() && !hangUp->isEnabled() && !hold->isEnabled());
    QVERIFY(pickup->isEnabled());
    const auto row = [&link](int column) {
        return firstRow(*link, column);
    };
    // the state image the row shows, as its index among the call-state images
    const auto image = [&link] {
        // QIcon has no comparison by content, so both icons are rendered at 16x16 and compared as
        // pixels. The result is the first matching index, or -1 when no state image matches. The
        // checks below expect 4 while ringing, 3 when connected and 5 on hold.
        const QImage shown = link->LVTapi->topLevelItem(0)->icon(0).pixmap(16, 16).toImage();
        for (int i = 0; i < CallStateImages::Count; ++i) {
            if (CallStateImages::image(i).pixmap(16, 16).toImage() == shown)
                return i;
        }
        return -1;
    };

    const quint32 id = sim->incomingCall(0, "4711", "Anna");
    QTRY_COMPARE(row(0), QString::number(id));
    QCOMPARE(row(1) + "|" + row(2), QString("4711|Anna"));
    QCOMPARE(image(), 4);
    // The dial field is empty, so the call action is enabled only because of the ringing call,
    // which it will answer. Pickup goes off as long as this call is in the list.
    QVERIFY(call->isEnabled() && hangUp->isEnabled() && !pickup->isEnabled());
    QCOMPARE(row(5), QString()); // "Dauer" counts from the connection on

    call->trigger(); // answers
    QTRY_COMPARE(image(), 3);
    // The text has to advance by itself, as no call event arrives in this second. The longer limit
    // leaves room for the first full second to pass.
    QTRY_COMPARE_WITH_TIMEOUT(row(5), QString("00:00:01"), 3000); // and runs without new events
    QVERIFY(hold->isEnabled());
    QCOMPARE(hold->toolTip(), QString("Halten"));
    QAction* keypad = link->action("KeypadAction");
    QVERIFY(keypad->isEnabled());
    keypad->trigger();
    QVERIFY(link->DFKeypad && link->DFKeypad->isVisible());
    auto* key5 = link->DFKeypad->findChild<QAbstractButton*>("SBtnWahl5");
    QCOMPARE(key5->text(), QString("5"));
    key5->click();
    QTRY_COMPARE(sim->callById(id)->digitsSent, QString("5"));

    // Holding ends the tones: the keypad closes, and a key sends nothing.
    hold->trigger();
    QTRY_COMPARE(image(), 5);
    QCOMPARE(hold->toolTip(), QString("Halten deaktivieren"));
    QVERIFY(hold->isChecked()); // the hold button stays pressed
    QTRY_VERIFY(!link->DFKeypad);
    QVERIFY(!keypad->isEnabled());
    // The keypad is closed by now, so the key handler is called directly with a button of its own.
    // The digit would be taken from the button's text, "7".
    QPushButton key7("7");
    link->SBtnWahlClick(&key7);
    hold->trigger();
    QTRY_COMPARE(image(), 3);
    QVERIFY(!hold->isChecked());
    // Checked only after the call is connected again: the simulator still has just the "5", so the
    // key pressed during the hold was not sent later either.
    QCOMPARE(sim->callById(id)->digitsSent, QString("5"));

    hangUp->trigger();
    QTRY_COMPARE(link->LVTapi->topLevelItemCount(), 0);
    QVERIFY(!hangUp->isEnabled() && pickup->isEnabled());
    QCOMPARE(prompter.exceptions(), QStringList());
}

void TstLinkTapi::callActionDialsTheTranslatedFieldAndHangUpStaysOn() {
    auto link = openLink();
    QVERIFY(link);
    QLineEdit field;
    link->setDialField(&field);
    QVERIFY(!link->action("CallAction")->isEnabled());
    // trigger() does nothing on a disabled action, so the signal is emitted directly to reach the
    // handler with an empty field.
    Q_EMIT link->action("CallAction")->triggered();
    QCOMPARE(prompter.texts(), QStringList{"Keine wählbare Nummer gefunden!"});
    // a name is no number: said, nothing dialed, the field keeps it
    prompter.clear();
    field.setText("Meier");
    link->action("CallAction")->trigger();
    QCOMPARE(prompter.texts().size(), 1);
    QVERIFY(prompter.texts().first().startsWith("\"Meier\" ist keine Rufnummer"));
    QVERIFY(sim->calls().isEmpty());
    QCOMPARE(field.text(), QString("Meier"));
    prompter.clear();

    field.setText("0221 555");
    QVERIFY(link->action("CallAction")->isEnabled());
    link->action("CallAction")->trigger();
    // The field is emptied only once the number was accepted; the refused "Meier" above stayed in
    // it.
    QVERIFY(field.text().isEmpty());
    QTRY_COMPARE(sim->calls().size(), 1);
    // "0221 555" is dialed as 00221555: the space is dropped and the outside-line digit 0 is put
    // in front.
    QCOMPARE(sim->calls().first().called.address, QString("00221555"));
    // Enabled while dialing, hang-up stays on while the call rings back.
    QTRY_COMPARE(sim->calls().first().state, linecallstate::RingBack);
    // The simulator's state changes first and the link learns of it by an event, so the row needs
    // a wait of its own.
    QTRY_COMPARE(firstRow(*link, 3), callStateText(linecallstate::RingBack));
    QVERIFY(link->action("HangUpAction")->isEnabled());
}

void TstLinkTapi::pickupAsksForTheExtensionWhenTheGroupHasNoCall() {
    auto link = openLink();
    QVERIFY(link);
    // The answer has to be queued before the action is triggered, because the prompt is asked and
    // answered inside trigger().
    prompter.answerNext(QString("202"));
    link->action("PickupAction")->trigger();
    // Two boxes: the question for the extension, then the error, because no call is ringing at 202
    // that could be taken.
    QCOMPARE(prompter.shown.size(), 2);
    QCOMPARE(prompter.shown[0].caption + "|" + prompter.shown[0].text,
             QString("Ruf heranholen|Nebenstelle: "));
    QCOMPARE(prompter.shown[1].kind, QString("exception"));

    // A call ringing in the group is taken without asking.
    prompter.clear();
    // The call rings on the second line, not on the one the link has open, so it enters the link's
    // list only by being picked up.
    sim->incomingCall(1, "4711");
    QTRY_COMPARE(sim->calls().size(), 1);
    link->action("PickupAction")->trigger();
    QTRY_COMPARE(link->LVTapi->topLevelItemCount(), 1);
    QCOMPARE(firstRow(*link, 1), QString("4711"));
    QCOMPARE(prompter.texts(), QStringList());
}

void TstLinkTapi::forwardingSetShownAndCleared() {
    auto link = openLink();
    QVERIFY(link);
    QAction* forward = link->action("CallForwardAction");
    QVERIFY(forward->isEnabled());
    QCOMPARE(forward->text(), QString("Rufumltg."));
    link->ShowForwarding();
    QCOMPARE(prompter.texts(), QStringList{"Es ist keine Rufumleitung aktiv!"});

    prompter.clear();
    prompter.answerNext(QString("0221 999"));
    link->SetForwarding();
    QCOMPARE(prompter.shown.first().caption + "|" + prompter.shown.first().text,
             QString("Rufumleitung|Rufnummer:"));
    QVERIFY(link->DFTapiForward && link->DFTapiForward->isVisible());
    ThbTapiAddress* address = link->hbTapiLine1->address(0);
    QTRY_COMPARE(address->forwardList().size(), 1);
    // The destination is kept as typed, with its space and without the outside-line digit, unlike
    // the numbers on the dial paths.
    QCOMPARE(address->forwardList().first().destAddress, QString("0221 999"));
    // The line reports the change: the list shows the entry, the action its destination.
    QListWidget* list = link->DFTapiForward->LBForward;
    // Only the end of each entry is compared, since the list puts other text before it.
    QTRY_VERIFY(!list->findItems(" Ziel: 0221 999", Qt::MatchEndsWith).isEmpty());
    QVERIFY(!list->findItems(" Tapi-Line = 201", Qt::MatchEndsWith).isEmpty());
    QTRY_COMPARE(forward->text(), QString("0221 999"));
    QVERIFY(link->DFTapiForward->DeactivateAction->isEnabled());

    link->DFTapiForward->DeactivateAction->trigger();
    QTRY_VERIFY(address->forwardList().isEmpty());
    QTRY_COMPARE(forward->text(), QString("Rufumltg."));
    QVERIFY(!link->DFTapiForward->DeactivateAction->isEnabled());
    QVERIFY(!link->DFTapiForward->GetListAction->isEnabled());

    // A second forwarding, cleared from the menu.
    prompter.answerNext(QString("4711"));
    link->SetForwarding();
    QTRY_COMPARE(address->forwardList().size(), 1);
    link->ClearForwarding();
    QTRY_VERIFY(address->forwardList().isEmpty());
    QCOMPARE(prompter.exceptions(), QStringList());
}

// Blind: the typed number gets the caller at once. Announced: the consultation call is made
// first, and "Verbinden" becomes available once it is answered.
void TstLinkTapi::transferBlindAndAnnounced() {
    auto link = openLink();
    QVERIFY(link);
    QAction* transfer = link->action("TransferAction");
    QVERIFY(!transfer->isEnabled());
    const quint32 first = sim->incomingCall(0, "4711");
    QTRY_COMPARE(link->LVTapi->topLevelItemCount(), 1);
    link->action("CallAction")->trigger();
    QTRY_VERIFY(transfer->isEnabled());
    transfer->trigger();
    auto* dialog = topLevel<TDFTapiTransfer>();
    // The dialog is modal, yet trigger() returns while it is still open. The test relies on that
    // to fill in the fields itself.
    QVERIFY(dialog && dialog->isVisible() && dialog->isModal());
    dialog->EdiTransfer->setText("0221 999");
    // The default button follows the mode, so Enter does the next sensible step: complete for a
    // blind transfer, and call first once the announcement box is ticked.
    QVERIFY(dialog->ButComplete->isDefault());
    dialog->ButComplete->click();
    QTRY_COMPARE(sim->handovers().size(), 1);
    QCOMPARE(sim->handovers().first().callId, first);
    // in dial form: outside-line digit before the national number, as on every dial path
    QCOMPARE(sim->handovers().first().destination, QString("00221999"));
    // The next transfer looks its dialog up by type, so this one has to be gone first or the old
    // dialog could be found again.
    QTRY_VERIFY(!topLevel<TDFTapiTransfer>());

    const quint32 second = sim->incomingCall(0, "4712");
    QTRY_COMPARE(link->LVTapi->topLevelItemCount(), 1);
    link->action("CallAction")->trigger();
    QTRY_VERIFY(transfer->isEnabled());
    transfer->trigger();
    dialog = topLevel<TDFTapiTransfer>();
    dialog->CBVoranmeldung->click();
    QVERIFY(!dialog->ActVerbinden->isEnabled());
    dialog->EdiTransfer->setText("0221 888");
    QVERIFY(dialog->ButRufen->isDefault());
    dialog->ButRufen->click();
    // Two calls now: the caller who is to be transferred and the consultation call, which is the
    // last in the list.
    QTRY_COMPARE(sim->calls().size(), 2);
    const quint32 consultation = sim->calls().last().callId;
    QCOMPARE(sim->calls().last().called.address, QString("00221888"));
    sim->farEndAnswer(consultation);
    QTRY_VERIFY(dialog->ActVerbinden->isEnabled());
    QVERIFY(dialog->ButTrennen->isEnabled());
    dialog->ButComplete->click();
    QTRY_COMPARE(sim->handovers().size(), 2);
    // The handover is recorded for the caller's call, not for the consultation call that was made
    // to announce it.
    QCOMPARE(sim->handovers().last().callId, second);
    QCOMPARE(prompter.texts(), QStringList());
}

void TstLinkTapi::conferenceWithOneCallCallsTheSecondParty() {
    auto link = openLink();
    QVERIFY(link);
    sim->incomingCall(0, "4711");
    QTRY_COMPARE(link->LVTapi->topLevelItemCount(), 1);
    link->action("CallAction")->trigger();
    QAction* conference = link->action("ConferenceAction");
    QTRY_VERIFY(conference->isEnabled());
    QCOMPARE(conference->toolTip(), QString("Konferenz"));
    conference->trigger();
    auto* dialog = topLevel<TDFTapiKonferenz>();
    QVERIFY(dialog && dialog->isVisible());
    QVERIFY(!dialog->ActRufen->isEnabled());
    dialog->EdiTransfer->setText("0221 777");
    QVERIFY(dialog->ActRufen->isEnabled() && dialog->ButRufen->isDefault());
    dialog->ButRufen->click();
    // Checked without waiting: the second call has to be in the list as soon as the click returns.
    QCOMPARE(link->LVTapi->topLevelItemCount(), 2);
    const quint32 second = sim->calls().last().callId;
    QCOMPARE(sim->calls().last().called.address, QString("00221777"));
    sim->farEndAnswer(second);
    QTRY_VERIFY(dialog->ActKonferenz->isEnabled());
    dialog->ButComplete->click();
    QTRY_COMPARE(sim->calls().first().state, linecallstate::Conferenced);
    QTRY_VERIFY(!topLevel<TDFTapiKonferenz>());
    // The same action now has the opposite effect, and its tool tip is what tells the user so.
    QTRY_COMPARE(conference->toolTip(), QString("Konferenz beenden"));
    QCOMPARE(prompter.texts().join("|"), QString());
}

// With a held call and a second connected one, the conference action joins them; on a
// conferenced call it takes that call out again.
void TstLinkTapi::conferenceOfTwoCallsAndLeavingIt() {
    auto link = openLink();
    QVERIFY(link);
    sim->incomingCall(0, "4711");
    QTRY_COMPARE(link->LVTapi->topLevelItemCount(), 1);
    link->action("CallAction")->trigger();
    QTRY_COMPARE(sim->calls().first().state, linecallstate::Connected);
    QCOMPARE(link->DialNumber("0221 777"), LinkResult::Ok);
    QTRY_COMPARE(link->LVTapi->topLevelItemCount(), 2);
    const quint32 second = sim->calls().last().callId;
    sim->farEndAnswer(second);
    QAction* conference = link->action("ConferenceAction");
    // The actions work on the selected row, so the second call is selected explicitly before the
    // conference action is checked.
    QVERIFY(link->SelectNewestCall());
    QTRY_VERIFY(conference->isEnabled());
    conference->trigger();
    // With two calls present there is no second party to dial, so the action joins them directly
    // and opens no dialog.
    QVERIFY(!topLevel<TDFTapiKonferenz>());
    const auto states = [this] {
        QList<quint32> result;
        for (const CallSnapshot& call : sim->calls())
            result << call.state;
        return result;
    };
    // The whole list is compared at once, so the wait ends only when both calls are in the
    // conference at the same time.
    QTRY_COMPARE(states(),
                 (QList<quint32>{linecallstate::Conferenced, linecallstate::Conferenced}));
    QTRY_COMPARE(conference->toolTip(), QString("Konferenz beenden"));

    QVERIFY(link->SelectNewestCall());
    conference->trigger();
    // Only leaving the conference is awaited; which state the call goes to is left open. The
    // handle of 0 below shows that it belongs to no conference any more.
    QTRY_VERIFY(sim->calls().last().state != linecallstate::Conferenced);
    QCOMPARE(sim->calls().last().conferenceHandle, 0u);
    QCOMPARE(prompter.texts().join("|"), QString());
}

void TstLinkTapi::lineStateWordsFollowTheCall_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("partner");
    // Extension 202 has a name in the simulated system, so the name is expected; the outside
    // number 0221555 has none and stands for itself.
    QTest::newRow("named party") << "202"
                                 << "Nebenstelle 202";
    QTest::newRow("party without name") << "0221555"
                                        << "0221555";
}

// An outgoing call publishes its partner's name, or its number when the name is empty.
void TstLinkTapi::lineStateWordsFollowTheCall() {
    QFETCH(QString, number);
    QFETCH(QString, partner);
    auto link = openLink();
    QVERIFY(link);
    QSignalSpy words(link.get(), &TFLinkTapi::lineState);
    QCOMPARE(link->DialNumber(number), LinkResult::Ok);
    QTRY_COMPARE(sim->calls().size(), 1);
    const quint32 id = sim->calls().first().callId;
    sim->farEndAnswer(id);
    // Answer and hang-up follow each other without a pause, so the link has to report both steps
    // in order even when their events are waiting together.
    sim->farEndHangup(id);
    QTRY_COMPARE(words.size(), 4);
    QStringList got;
    for (const QList<QVariant>& word : words)
        got << lineWordText(word[0].value<LineWord>()) + ":" + word[1].toString();
    // The first two words carry the partner, the last two carry "0" in its place.
    QCOMPARE(got, (QStringList{"BEGIN:" + partner, "CONNECT:" + partner, "DISCONNECT:0", "END:0"}));
}

// The link's list, dialogs and actions are widgets, so the test needs the QApplication this macro
// creates; the guiless variant would not do.
QTEST_MAIN(TstLinkTapi)
#include "tst_linktapi.moc"

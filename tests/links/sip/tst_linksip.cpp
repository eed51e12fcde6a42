// The softphone link on the fake SIP client: lines, lamps, display, actions, journal rows.
#include "SipLinkFixture.h"

#include "FakeSipClient.h"
#include "data/JournalSql.h"
#include "links/TDFKeypad.h"
#include "links/sip/TFLinkSip.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace qvn;
using namespace qvn::test;

namespace {
// init gives it to the account, and the debug test searches the log for it.
const QString Password = QStringLiteral("Geheim-4711!");

// Lets the fake client's queued events arrive.
void settle() {
    // Several rounds, because handling one event can queue another.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Takes the place of a keypad button for SBtnWahlClick, which tells the keys apart by their Tag: 5
// is the digit, 10 the star and 11 the hash.
std::unique_ptr<QToolButton> keyWithTag(int tag) {
    auto key = std::make_unique<QToolButton>();
    key->setProperty("Tag", tag);
    return key;
}
} // namespace

// Each test starts with a registered link on a fake client. Events of the far end are made with
// the client's remote... methods and reach the link only after settle(); presses go through
// trigger(). The results are then read from the link, its signals, the journal and
// client->operations, the list of what the link asked of the client. The link owns the client, so
// the pointer here must not be used once the link is freed.
class TstLinkSip : public QObject, SipLinkFixture {
    Q_OBJECT
    FakeSipClient* client = nullptr;

    // The tool tip names what the next press will do, so the tests read the state of the toggling
    // actions from it.
    QString hint(const char* name) { return link->action(QLatin1String(name))->toolTip(); }

    // A registered link; `lines` incoming calls ring on the first lines.
    QList<std::shared_ptr<FakeCall>> ringing(int lines) {
        // The callers are 02214700, 02214701 and so on. Counting starts again with every use, so a
        // second ringing(1) brings the same number on the next free line.
        QList<std::shared_ptr<FakeCall>> calls;
        for (int i = 0; i < lines; ++i)
            calls << client->remoteCalls(QStringLiteral("0221470%1").arg(i));
        settle();
        return calls;
    }
    // CallAction works on the current line, so the new call must land there. For a call on another
    // line the test has to switch first.
    std::shared_ptr<FakeCall> answeredIncoming() {
        auto call = ringing(1).first();
        trigger("CallAction");
        return call;
    }

private Q_SLOTS:
    // QtTest runs init before and cleanup after each test function, so no test sees the calls or
    // journal rows of another.
    void init();
    void cleanup();
    void audioListsStartWithDefaultAndPickByName();
    void activationNeedsAServerAndRegistersTheAccount();
    void deactivationAndFreeingCompleteTheRowsOfCallsStillUp();
    void incomingCallRingsIsAnsweredAndEndedByTheCaller();
    void withoutExtensionTheRowsCarryTheAccountsUser();
    void outgoingCallFromTheDialFieldAnsweredAndHungUpHere();
    void hangUpOnARingingCallDeclinesAndJournalsTheEnd();
    void seventhCallIsDeclinedAndSixLinesStay();
    void callerWhoGaveUpBeforeTheCallArrivedIsJournaledAsMissed();
    void lampsBlinkExceptTheActiveCurrentLine();
    void lineButtonsSwitchTheCurrentLineAndTheDisplay();
    void dtmfIsShownPerLineAndClearedAtTheEnd();
    void keypadSendsTonesOnlyOnAnActiveCall();
    void actionsFollowTheCurrentCall();
    void conferenceNeedsTwoConnectedLinesAndEndsOnSecondPress();
    void recorderIsSavedOrDroppedOnTheSecondPress();
    void transferAsksForTheNumber();
    void dialNumberUsesAFreeLine();
    void debugBlockLabelsAndNoPassword();
    void lineStatesFollowTheCallsOnEveryLine();
};

void TstLinkSip::init() {
    // The settings live as long as the test object, and some tests change the server or clear the
    // extension, so all of them are set again here.
    settings.account.server = QStringLiteral("127.0.0.1:5070");
    settings.account.user = QStringLiteral("1001");
    settings.account.password = Password;
    settings.account.extension = QStringLiteral("11");
    dialField.clear();
    settings.setDebugging(LinkKind::Sip, false);
    auto fake = std::make_unique<FakeSipClient>();
    // Taken before the move, since afterwards the link holds the client.
    client = fake.get();
    QVERIFY(createLink(std::move(fake)));
    QCOMPARE(link->ActivateDevice(), LinkResult::Ok);
    settle();
    QVERIFY(link->registered());
}

void TstLinkSip::cleanup() {
    // Freed before the check, so that an exception reported while the link goes down fails the
    // test too.
    link.reset();
    QCOMPARE(prompter.exceptions(), QStringList());
}

void TstLinkSip::audioListsStartWithDefaultAndPickByName() {
    QSignalSpy listed(link.get(), &TFLinkSip::audioDevicesListed);
    link->reportToSettings();
    QCOMPARE(listed.size(), 1);
    const QStringList playback = listed.first().at(0).toStringList();
    QCOMPARE(playback.size(), 2);
    QCOMPARE(playback.first(), QString("Lautsprecher A"));
    QCOMPARE(listed.first().at(1).toStringList().value(1), QString("Mikrofon B"));
    // "Default" stands for no particular device and gives -1, the value that also appears in the
    // client's Call operation.
    settings.audio = {"Default", "Default", "Default"};
    QCOMPARE(link->SelectedWaveOutDevice(), -1);
    // A stored name is turned into its place in the list: the second playback device gives 1,
    // "Mikrofon A" gives 0.
    settings.audio = {playback.at(1), "Mikrofon A", playback.at(1)};
    QCOMPARE(link->SelectedWaveOutDevice(), 1);
    QCOMPARE(link->SelectedWaveInDevice(), 0);
    ringing(1);
    // The operation ends with the device number, so the last word is compared.
    QCOMPARE(client->operations.filter("StartRingTone").first().section(' ', -1), QString("1"));
    trigger("CallAction");
    QCOMPARE(link->lineCall(0)->AudioOutDeviceID(), 1);
    QCOMPARE(link->lineCall(0)->AudioInDeviceID(), 0);
}

void TstLinkSip::activationNeedsAServerAndRegistersTheAccount() {
    // These come from init: the client has to be active before it registers.
    QCOMPARE(client->operations, QStringList({"Active on", "Register 1001@127.0.0.1:5070"}));
    QCOMPARE(client->Password(), Password);
    QCOMPARE(link->user(), QString("1001"));
    QCOMPARE(link->server(), QString("127.0.0.1:5070"));
    QVERIFY(link->clientActive());
    QVERIFY(link->TimerLines->isActive());

    link->DeactivateDevice();
    settle();
    client->operations.clear();
    // A server of blanks counts as none. The link answers Unavailable before it touches the
    // client, and shows no message.
    settings.account.server = "  ";
    QCOMPARE(link->ActivateDevice(), LinkResult::Unavailable);
    QCOMPARE(client->operations, QStringList());
    QCOMPARE(prompter.shown.size(), 0);

    settings.account.server = "127.0.0.1";
    // A refused registration arrives as an event: ActivateDevice still returns Ok, and only after
    // settle() does the link report itself offline.
    client->registerSucceeds = false;
    QSignalSpy online(link.get(), &DeviceLink::onlineChanged);
    QCOMPARE(link->ActivateDevice(), LinkResult::Ok);
    settle();
    QCOMPARE(online.last().first().toBool(), false);
    QVERIFY(!link->registered());
    QVERIFY(!enabled("CallAction"));
}

void TstLinkSip::deactivationAndFreeingCompleteTheRowsOfCallsStillUp() {
    answeredIncoming();
    QSignalSpy online(link.get(), &DeviceLink::onlineChanged);
    QSignalSpy ended(link.get(), &DeviceLink::callEnded);
    QCOMPARE(link->DeactivateDevice(), LinkResult::Ok);
    QVERIFY(client->operations.contains("UnRegister"));
    // Switching the client off has to come last, after the account is unregistered and the call
    // ended.
    QCOMPARE(client->operations.last(), QString("Active off"));
    QCOMPARE(online.size(), 1);
    QCOMPARE(online.first().first().toBool(), false);
    QVERIFY(!link->TimerLines->isActive());
    QVERIFY(!link->lineCall(0));
    QCOMPARE(ended.size(), 1);
    QCOMPARE(journal("Disconnect IS NOT NULL"), QStringList{"1"});
    // Freed with a call up (the program ends): the row is completed too.
    client->setActive(true);
    // Registered directly at the client, not through ActivateDevice; the link still takes the next
    // call.
    client->Register();
    settle();
    answeredIncoming();
    // The data module belongs to the fixture and outlives the link, so the journal can still be
    // read. The client is gone with the link from here on.
    link.reset();
    QCOMPARE(journal("Disconnect IS NOT NULL"), QStringList({"1", "1"}));
}

void TstLinkSip::incomingCallRingsIsAnsweredAndEndedByTheCaller() {
    QSignalSpy began(link.get(), &DeviceLink::incomingCallBegan);
    QSignalSpy lookup(link.get(), &DeviceLink::callerNumberKnown);
    QSignalSpy ended(link.get(), &DeviceLink::callEnded);
    auto call = ringing(1).first();
    QVERIFY(link->lineCall(0) == call);
    QCOMPARE(client->ringTonesPlaying(), 1);
    // The second argument is the number; the first stays empty for this caller.
    QCOMPARE(began.first(), (QList<QVariant>{QString(), "02214700"}));
    QCOMPARE(lookup.first().first().toString(), QString("02214700"));
    // The row holds the account's user 1001, the call number 1, the caller and the extension 11.
    // The last 1 says that there is no connect time yet.
    QCOMPARE(journal("CallID || '|' || Handle || '|' || Richtung || '|' || CallerID || '|' || "
                     "CalledID || '|' || (Connect IS NULL)"),
             QStringList{"1001|1|kom|02214700|11|1"});
    QVERIFY(link->MemoDisplaySip->toPlainText().endsWith("Ringing..."));

    trigger("CallAction");
    QCOMPARE(call->state, csActive);
    QCOMPARE(client->ringTonesPlaying(), 0);
    QCOMPARE(journal("Connect IS NOT NULL"), QStringList{"1"});

    call->duration = 42;
    client->remoteHangsUp(call);
    settle();
    QVERIFY(!link->lineCall(0));
    QCOMPARE(ended.size(), 1);
    // True when the far end hung up; the outgoing test gets false for a call ended here.
    QCOMPARE(ended.first().first().toBool(), true);
    QCOMPARE(journal("(Disconnect IS NOT NULL) || '|' || (DauerSek IS NOT NULL)"),
             QStringList{"1|1"});
    QCOMPARE(link->MemoDisplaySip->toPlainText(), QString("Leitung 1 frei"));
}

// The call list shows only rows with a called number: without an extension the account's own
// number stands on this side of every call.
void TstLinkSip::withoutExtensionTheRowsCarryTheAccountsUser() {
    // init has already activated the link with the extension, so it is taken down and activated
    // again without it.
    link->DeactivateDevice();
    settings.account.extension.clear();
    QCOMPARE(link->ActivateDevice(), LinkResult::Ok);
    settle();
    auto call = ringing(1).first();
    client->remoteHangsUp(call);
    settle();
    dialField.setText(QStringLiteral("0221 5555"));
    trigger("CallAction");
    trigger("HangUpAction");
    settle();
    // Read through the SQL of the call list and not with journal(), because the filter of that
    // view decides whether a row is seen.
    QSqlQuery shown = data->dm.Database().select(journalsql::callLogView());
    QStringList rows;
    while (shown.next())
        rows << shown.value("Richtung").toString() + '|' + shown.value("CallerID").toString() +
                    '|' + shown.value("CalledID").toString();
    // Sorted, so the test does not depend on the order of the view; "geh" comes before "kom".
    rows.sort();
    QCOMPARE(rows, QStringList({"geh|1001|02215555", "kom|02214700|1001"}));
}

void TstLinkSip::outgoingCallFromTheDialFieldAnsweredAndHungUpHere() {
    QSignalSpy ended(link.get(), &DeviceLink::callEnded);
    // The dial field is empty and no call rings, so there is nothing to dial or answer.
    trigger("CallAction");
    QCOMPARE(prompter.texts(), QStringList{"Keine wählbare Nummer gefunden!"});
    // a name is no number: said, and the field keeps it
    prompter.clear();
    dialField.setText("Meier");
    trigger("CallAction");
    QCOMPARE(prompter.texts().size(), 1);
    QVERIFY(prompter.texts().first().startsWith("\"Meier\" ist keine Rufnummer"));
    QCOMPARE(dialField.text(), QString("Meier"));
    // Neither the empty field nor the name has reached the client.
    QVERIFY(client->operations.filter("Call ").isEmpty());
    prompter.clear();
    // The space is dropped and a 0 put in front: 0221 5555 is dialled as 002215555 and journaled
    // as 02215555. The two -1 in the operation are the default devices.
    dialField.setText("0221 5555");
    trigger("CallAction");
    // Dial form with the outside-line digit; the journal keeps the number without it.
    QCOMPARE(client->operations.last(), QString("Call 1 002215555 -1 -1"));
    QCOMPARE(dialField.text(), QString());
    QCOMPARE(journal("Richtung || '|' || CalledID || '|' || CallerID"),
             QStringList{"geh|02215555|11"});
    // The display and the line button show the number as dialled, unlike the journal.
    QCOMPARE(link->MemoDisplaySip->toPlainText(), QString("Leitung 1 abgehend\n002215555"));
    QCOMPARE(link->lineButton(0)->text(), QString("002215555"));
    QVERIFY(enabled("HangUpAction"));

    client->remoteAnswers(link->lineCall(0));
    settle();
    QCOMPARE(journal("Connect IS NOT NULL"), QStringList{"1"});
    // No settle() is needed: a hang-up from this side frees the line and completes the row within
    // the action itself.
    trigger("HangUpAction");
    QCOMPARE(client->operations.last(), QString("EndCall 1"));
    QVERIFY(!link->lineCall(0));
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.first().first().toBool(), false);
    QCOMPARE(journal("(Disconnect IS NOT NULL) || '|' || (DauerSek IS NOT NULL)"),
             QStringList{"1|1"});
    QCOMPARE(link->lineButton(0)->text(), QString("1"));
}

void TstLinkSip::hangUpOnARingingCallDeclinesAndJournalsTheEnd() {
    auto call = ringing(1).first();
    // The same action that ends a connected call with EndCall declines one that still rings. The
    // row gets an end but no connect time.
    trigger("HangUpAction");
    QCOMPARE(client->operations.last(), QString("Decline 1"));
    QCOMPARE(client->ringTonesPlaying(), 0);
    QVERIFY(!link->lineCall(0));
    QCOMPARE(journal("(Connect IS NULL) || '|' || (Disconnect IS NOT NULL)"), QStringList{"1|1"});
}

void TstLinkSip::seventhCallIsDeclinedAndSixLinesStay() {
    const auto calls = ringing(6);
    // Created after the six calls, so it counts only the seventh.
    QSignalSpy began(link.get(), &DeviceLink::incomingCallBegan);
    auto seventh = client->remoteCalls("0800111");
    settle();
    QCOMPARE(client->operations.last(), QString("Decline 7"));
    for (int line = 0; line < TFLinkSip::LineCount; ++line)
        QVERIFY(link->lineCall(line) == calls[line]);
    // One ring tone serves all the ringing lines, and the declined call neither adds one nor stops
    // it.
    QCOMPARE(client->ringTonesPlaying(), 1);
    // The declined call finds no line, yet it is announced and gets a completed row, so the user
    // can see later who called.
    QCOMPARE(began.size(), 1);
    QCOMPARE(journal("count(*)"), QStringList{"7"});
    QCOMPARE(journal("CallerID || '|' || (Connect IS NULL) || '|' || (Disconnect IS NOT NULL)")
                 .filter("0800111"),
             QStringList{"0800111|1|1"});
}

void TstLinkSip::callerWhoGaveUpBeforeTheCallArrivedIsJournaledAsMissed() {
    QSignalSpy ended(link.get(), &DeviceLink::callEnded);
    auto call = client->remoteCalls(QStringLiteral("0221555"));
    // No settle() in between: both events are still queued, so the call is already over when the
    // link handles its arrival. It must neither ring nor be declined, as there is nothing left to
    // refuse.
    client->remoteHangsUp(call); // before the link heard of the call
    settle();
    QVERIFY(!client->operations.join(' ').contains("StartRingTone"));
    QVERIFY(!client->operations.join(' ').contains("Decline"));
    QVERIFY(!link->lineCall(0));
    QCOMPARE(ended.size(), 1);
    QCOMPARE(journal("CallerID || '|' || (Connect IS NULL) || '|' || (Disconnect IS NOT NULL)"),
             QStringList{"0221555|1|1"});
}

void TstLinkSip::lampsBlinkExceptTheActiveCurrentLine() {
    ringing(2);
    // The phase of the blinking is not fixed, so the test keeps the first state and compares the
    // next ones with it.
    const bool first = link->lampOn(0);
    link->UpdateLineLamps();
    QCOMPARE(link->lampOn(0), !first);
    link->UpdateLineLamps();
    QCOMPARE(link->lampOn(0), first);
    QVERIFY(!link->lampOn(2)); // no call: out

    trigger("CallAction"); // answers line 1, the current line
    // Several ticks, because a blinking lamp would be on at every second one and could pass a
    // single check.
    for (int tick = 0; tick < 3; ++tick) {
        link->UpdateLineLamps();
        QVERIFY(link->lampOn(0));
    }
    // Line 2 current: the active call on line 1 blinks now.
    link->SBtnLineClick(link->lineButton(1));
    // Read anew, since the click on the line button may have changed the lamp.
    const bool active = link->lampOn(0);
    link->UpdateLineLamps();
    QCOMPARE(link->lampOn(0), !active);
    QCOMPARE(link->TimerLines->interval(), 800);
}

void TstLinkSip::lineButtonsSwitchTheCurrentLineAndTheDisplay() {
    ringing(2);
    QCOMPARE(link->currentLine(), 0);
    for (int line = 0; line < TFLinkSip::LineCount; ++line) {
        QToolButton* button =
            link->PanSipLines->findChild<QToolButton*>(QStringLiteral("SBtnLine%1").arg(line + 1));
        QVERIFY(button);
        // The Tag and the button's name count from 1, while currentLine() and lineButton() count
        // from 0.
        QCOMPARE(button->property("Tag").toInt(), line + 1);
    }
    link->SBtnLineClick(link->lineButton(1));
    QCOMPARE(link->currentLine(), 1);
    QCOMPARE(link->MemoDisplaySip->toPlainText(),
             QString("Leitung 2 ankommend\n02214701\nRinging..."));
    QCOMPARE(link->lineButton(1)->text(), QString("02214701"));
    // A free line can be made current too; it has nothing to hang up.
    link->SBtnLineClick(link->lineButton(4));
    QCOMPARE(link->MemoDisplaySip->toPlainText(), QString("Leitung 5 frei"));
    QVERIFY(!enabled("HangUpAction"));
}

void TstLinkSip::dtmfIsShownPerLineAndClearedAtTheEnd() {
    auto call = answeredIncoming();
    auto other = ringing(1).first(); // line 2, not active: its tones are not collected
    client->remoteSendsDtmf(call, "12");
    client->remoteSendsDtmf(call, "#");
    client->remoteSendsDtmf(other, "9");
    settle();
    // Tones from separate events are put together in the order they came: "12" and then "#" give
    // "12#".
    QCOMPARE(link->dtmfText(0), QString("12#"));
    QCOMPARE(link->dtmfText(1), QString());
    QCOMPARE(link->MemoDisplaySip->toPlainText(),
             QString("Leitung 1 ankommend\n02214700\nVerbunden 00:00:00\nDTMF detected: 12#"));
    // The tones go with the call, so that the next one on this line starts with an empty text.
    client->remoteHangsUp(call);
    settle();
    QCOMPARE(link->dtmfText(0), QString());
}

void TstLinkSip::keypadSendsTonesOnlyOnAnActiveCall() {
    const auto star = keyWithTag(10), five = keyWithTag(5), hash = keyWithTag(11);
    // Without a call the keys write into the dial field: Tags 5 and 10 give "5*".
    link->SBtnWahlClick(five.get());
    link->SBtnWahlClick(star.get());
    QCOMPARE(dialField.text(), QString("5*"));
    dialField.clear();
    answeredIncoming();
    QVERIFY(enabled("KeypadAction"));
    trigger("KeypadAction");
    QVERIFY(link->DFKeypad);
    // With an active call the key is sent as a tone instead and the dial field stays empty.
    link->SBtnWahlClick(hash.get());
    QCOMPARE(client->operations.last(), QString("SendDtmf 1 #"));
    QCOMPARE(dialField.text(), QString());
    // A held call is not active, so it takes no tones and the keypad is disabled.
    trigger("HoldAction");
    QVERIFY(!enabled("KeypadAction"));
    QTRY_VERIFY(!link->DFKeypad); // closed with the action disabled
}

void TstLinkSip::actionsFollowTheCurrentCall() {
    // Registered, no call: only calling.
    QVERIFY(enabled("CallAction"));
    for (const char* name : {"HangUpAction", "HoldAction", "TransferAction", "ConferenceAction",
                             "RecordAction", "KeypadAction", "CallForwardAction", "PickupAction"})
        QVERIFY2(!enabled(name), name);
    auto call = ringing(1).first();
    // On a ringing call CallAction is there to answer it, so it needs no number.
    QVERIFY(enabled("CallAction") && enabled("HangUpAction") && enabled("RecordAction"));
    QVERIFY(!enabled("HoldAction") && !enabled("TransferAction"));
    trigger("CallAction");
    // The call is answered and the dial field empty, so there is nothing to answer or dial. A
    // number typed in makes the action available again.
    QVERIFY(!enabled("CallAction"));
    dialField.setText("12");
    QVERIFY(enabled("CallAction"));
    QVERIFY(enabled("TransferAction") && enabled("KeypadAction"));
    QCOMPARE(hint("HoldAction"), QString("Halten"));
    trigger("HoldAction");
    QCOMPARE(call->state, csHold);
    // Holding also cuts the outgoing audio, and the second press brings it back.
    QVERIFY(!call->audioOut);
    QCOMPARE(hint("HoldAction"), QString("Halten deaktivieren"));
    QVERIFY(!enabled("TransferAction"));
    trigger("HoldAction");
    QCOMPARE(call->state, csActive);
    QVERIFY(call->audioOut);
    QVERIFY(!enabled("CallForwardAction") && !enabled("PickupAction"));
    call->state = csHold; // held by the client for another call: no event
    // With no event to follow, the link finds the new state only at a later refresh, hence the
    // wait.
    QTRY_COMPARE(hint("HoldAction"), QString("Halten deaktivieren"));
    // Not registered: no calling at all.
    client->UnRegister();
    settle();
    // The dial field still holds 12, so only the lost registration can be what disables calling.
    QVERIFY(!enabled("CallAction"));
}

void TstLinkSip::conferenceNeedsTwoConnectedLinesAndEndsOnSecondPress() {
    auto first = answeredIncoming();
    QVERIFY(!enabled("ConferenceAction"));
    auto second = ringing(1).first();
    link->SBtnLineClick(link->lineButton(1));
    trigger("CallAction");
    trigger("HoldAction"); // a held call still joins
    QVERIFY(enabled("ConferenceAction"));
    QCOMPARE(hint("ConferenceAction"), QString("Konferenz"));
    trigger("ConferenceAction");
    QVERIFY(link->conference());
    // Both calls must be in the very conference object that the link holds.
    QVERIFY(first->conference == link->conference());
    QVERIFY(second->conference == link->conference());
    QCOMPARE(hint("ConferenceAction"), QString("Stop Konferenz"));
    // The action toggles: the second press takes both calls out of the conference and drops it.
    trigger("ConferenceAction");
    QVERIFY(!link->conference());
    QVERIFY(!first->conference && !second->conference);
}

void TstLinkSip::recorderIsSavedOrDroppedOnTheSecondPress() {
    QVERIFY(!enabled("RecordAction"));
    dialField.setText("0221 5555");
    trigger("CallAction"); // csConnecting on line 1
    trigger("RecordAction");
    QVERIFY(link->recorder());
    // The link and the call share one recorder, so both have to let go of it when the recording
    // ends.
    QVERIFY(link->lineCall(0)->Recorder() == link->recorder());
    QCOMPARE(hint("RecordAction"), QString("Audio Datei sichern"));
    // On a line without a call the recorder can still be saved.
    link->SBtnLineClick(link->lineButton(2));
    QVERIFY(enabled("RecordAction"));
    // An invalid QVariant is the prompter's cancel. It has to be queued before the press, because
    // the question is asked during trigger().
    prompter.answerNext(QVariant()); // cancelled
    trigger("RecordAction");
    QVERIFY(!link->recorder());
    QVERIFY(!link->lineCall(0)->Recorder());
    QCOMPARE(hint("RecordAction"), QString("Aufzeichnen"));
    QCOMPARE(prompter.shown.last().caption, QString("Aufzeichnung speichern unter"));
    const QString proposal = prompter.shown.last().text;
    // The proposed name is date and time, such as 20300131_120000.wav. Its first 15 characters, 8
    // digits, the underscore and 6 digits, are parsed below and may differ from now by less than 5
    // seconds.
    QVERIFY2(QRegularExpression("^\\d{8}_\\d{6}\\.wav$").match(proposal).hasMatch(),
             qPrintable(proposal));
    const QDateTime proposed = QDateTime::fromString(proposal.left(15), "yyyyMMdd_hhmmss");
    QVERIFY(qAbs(proposed.secsTo(QDateTime::currentDateTime())) < 5);

    link->SBtnLineClick(link->lineButton(0));
    trigger("RecordAction");
    // Kept here because the link drops its recorder when it is saved, and savedTo is read
    // afterwards.
    auto recorder = std::dynamic_pointer_cast<FakeRecorder>(link->recorder());
    prompter.answerNext(QStringLiteral("/tmp/aufnahme"));
    trigger("RecordAction");
    // The name was entered without an extension, and .wav is added.
    QCOMPARE(recorder->savedTo, QString("/tmp/aufnahme.wav"));
}

void TstLinkSip::transferAsksForTheNumber() {
    const auto call = answeredIncoming();
    prompter.answerNext(QVariant());
    trigger("TransferAction");
    QCOMPARE(prompter.shown.last().caption, QString("Verbinden mit ..."));
    // A cancelled question leaves the call alone.
    QVERIFY(client->operations.filter("UnattendedTransfer").isEmpty());
    // A short number such as 2002 goes out as typed, without the outside-line digit.
    prompter.answerNext(QStringLiteral("2002"));
    trigger("TransferAction");
    QCOMPARE(client->operations.last(), QString("UnattendedTransfer 1 2002"));
    // an outside number goes in dial form, as on every dial path
    call->state = csActive;                   // the far end refused the first one
    link->SBtnLineClick(link->lineButton(0)); // the actions follow the line
    // Blanks, slash and hyphen are dropped, giving 022199988, and the 0 in front makes it
    // 0022199988.
    prompter.answerNext(QStringLiteral("0221 / 999-88"));
    trigger("TransferAction");
    QCOMPARE(client->operations.last(), QString("UnattendedTransfer 1 0022199988"));
}

void TstLinkSip::dialNumberUsesAFreeLine() {
    ringing(1);
    QCOMPARE(link->DialNumber("0030"), LinkResult::Ok);
    QCOMPARE(link->currentLine(), 1);
    QCOMPARE(link->lineCall(1)->RemoteUser(), QString("0030"));
    QCOMPARE(journal("Richtung").filter("geh").size(), 1);
    link->DeactivateDevice();
    QCOMPARE(link->DialNumber("0030"), LinkResult::Unavailable);
}

void TstLinkSip::debugBlockLabelsAndNoPassword() {
    // Logging is switched on before the link is activated again, so that the registration with the
    // password also runs while the log is written. init switches it off for the next test.
    settings.setDebugging(LinkKind::Sip, true);
    link->DeactivateDevice();
    link->ActivateDevice();
    settle();
    auto call = ringing(1).first();
    client->remoteHangsUp(call);
    settle();
    client->ringTonePlayed();
    settle();
    const QString memo = log->memo()->toPlainText();
    const QStringList lines = memo.split('\n');
    // Compares only the ends, because a time stamp stands in front of the text in a line.
    const auto labelled = [&lines](const QString& label) {
        return std::count_if(lines.begin(), lines.end(),
                             [&label](const QString& line) { return line.endsWith(label); });
    };
    const int at = lines.indexOf(QRegularExpression(".* OnCall$"));
    QVERIFY(at >= 0);
    const QStringList labels{" SessionID: 1001", " SessionNo: 1", " Incoming",
                             " RemoteUser: 02214700"};
    // The four labels must follow OnCall directly and in this order, at + 1 to at + 4; the line at
    // + 5 closes the block and is empty.
    for (int i = 0; i < labels.size(); ++i)
        QVERIFY2(lines.value(at + 1 + i).endsWith(labels[i]), qPrintable(memo));
    QCOMPARE(lines.value(at + 1 + labels.size()), QString()); // no time stamp
    // Each of these must appear exactly once, so an event that is logged twice fails as well.
    QCOMPARE(labelled(" State Leitung:1 = csRinging"), 1);
    QCOMPARE(labelled(" OnBye"), 1);
    QCOMPARE(labelled(" Duration: 0 Sekunden"), 1);
    QCOMPARE(labelled(" UpdRecordLogCallEnd->RowsAffected = 1"), 1);
    QCOMPARE(labelled(" OnPlayed"), 1);
    QVERIFY(!log->memo()->toPlainText().contains(Password));
}

// The words the presence light and the colleagues get: incoming, answered, ended by the
// caller; outgoing, answered, hung up here; a declined seventh call says nothing; the end of
// one call while another is connected leaves the state of that one.
void TstLinkSip::lineStatesFollowTheCallsOnEveryLine() {
    QSignalSpy states(link.get(), &DeviceLink::lineState);
    // Empties the spy after reading, so each comparison sees only the words since the one before
    // and must be made even where nothing is expected.
    const auto words = [&] {
        QStringList list;
        for (const QList<QVariant>& s : states)
            list << lineWordText(s[0].value<LineWord>()) + QLatin1Char(' ') + s[1].toString();
        states.clear();
        return list;
    };
    auto incoming = answeredIncoming();
    QCOMPARE(words(), QStringList({"CALL 02214700", "CONNECT 02214700"}));
    client->remoteHangsUp(incoming);
    settle();
    // The caller's hang-up gives DISCONNECT and then END, both with 0 in place of the number.
    // Hanging up here, further down, gives END alone.
    QCOMPARE(words(), QStringList({"DISCONNECT 0", "END 0"}));

    QCOMPARE(link->DialNumber(QStringLiteral("0301234")), LinkResult::Ok);
    QCOMPARE(words(), QStringList{"BEGIN 0301234"});
    client->remoteAnswers(link->lineCall(0));
    settle();
    QCOMPARE(words(), QStringList{"CONNECT 0301234"});

    const auto second = ringing(1);
    QCOMPARE(words(), QStringList{"CALL 02214700"});
    trigger("HangUpAction");
    QCOMPARE(words(), QStringList({"END 0", "CALL 02214700"}));
    client->remoteHangsUp(second.first());
    settle();
    QCOMPARE(words(), QStringList({"DISCONNECT 0", "END 0"}));

    // All lines are free again, so six calls fill them and each gives one word. The seventh is
    // declined and gives none.
    ringing(6);
    QCOMPARE(words().size(), 6);
    ringing(1);
    QCOMPARE(words(), QStringList());
}

QTEST_MAIN(TstLinkSip)
#include "tst_linksip.moc"

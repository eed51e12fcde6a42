/*
 * Checks how a telephone line and its calls behave on top of a simulated telephone system. Each
 * test plays both sides: `rig.sim` acts as the far end and the exchange, `rig.line` and its calls
 * are what the program would use, and `rig.log` keeps the reported events as text. Commands take
 * effect in the simulator at once, but their events are queued, so a test calls settle() before it
 * looks at states or the log. Refused commands on the line or a call throw EhbTapiError, while
 * impossible steps of the simulated far end or line set-up throw Error.
 */
#include "LineRig.h"

#include "telephony/line/ThbTapiAddress.h"

#include <QSignalSpy>
#include <QTest>

using namespace qvn;
using namespace qvn::test;
using namespace qvn::linecallstate;

class TstSimulatedLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void offersTwoLinesByDefault();
    void incomingCallReportsEventsInOrder();
    void callerNamesArriveWithoutFormatCharacters();
    void callInfoMayComeBeforeCallBegin();
    void outgoingCallRingsConnectsAndEnds();
    void busyCallStaysUntilDropped();
    void holdAndUnhold();
    // Qt Test calls the _data slot first and then runs refusedCommands() once for each row it
    // added, with a new rig each time.
    void refusedCommands_data();
    void refusedCommands();
    void freedCallRefusesCommands();
    void blindTransferHandsTheCallerOn();
    void announcedTransferJoinsBothParties();
    void consultationDroppedLeavesFirstCallHeld();
    void conferenceFromConsultationAndRemoval();
    void conferenceOfTwoCallsEndsWhenOnePartyLeaves();
    void toneDigitsOnlyInAConversation();
    void forwardingListSetClearAndHandOn();
    void pickupFromAnotherExtension();
    void removedLineClosesTheOpenDevice();
    void emptyLineListUntilALineIsAdded();
};

// Choosing a device does not open it: the addresses appear only with setActive(true). Choosing
// another device closes the open one, and an index past the end (2 of two lines) is accepted but
// leaves the line unavailable, so open() throws.
void TstSimulatedLine::offersTwoLinesByDefault() {
    SimulatedTelephonyService sim;
    ThbTapiLine line(sim);
    QCOMPARE(line.deviceList(), QStringList({"Nebenstelle 201", "Nebenstelle 202"}));
    line.setDeviceID(1);
    QVERIFY(line.available());
    QCOMPARE(line.deviceName(), QString("Nebenstelle 202"));
    QCOMPARE(line.addressCount(), 0);
    line.setActive(true);
    QVERIFY(line.isOpen());
    QCOMPARE(line.addressCount(), 1);
    QCOMPARE(line.address(0)->address(), QString("202"));
    QVERIFY(sim.lines().at(1).open);
    QVERIFY(!sim.lines().at(0).open);
    line.setDeviceID(0);
    QVERIFY(!line.isOpen());
    QVERIFY(!sim.lines().at(1).open);
    line.setDeviceID(2);
    QVERIFY(!line.available());
    QVERIFY_THROWS_EXCEPTION(EhbTapiError, line.open());
}

// Follows one call from ringing to its release and compares the complete event list at the end, so
// an extra, missing or swapped event fails the test.
void TstSimulatedLine::incomingCallReportsEventsInOrder() {
    LineRig rig;
    const quint32 id = rig.sim.incomingCall(0, "0221 1234567", "Max Muster");
    QCOMPARE(rig.line.callCount(), 0); // events arrive as messages
    rig.settle();
    ThbTapiCall* call = rig.callById(id);
    QVERIFY(call);
    QVERIFY(call->isIncoming() && !call->isOutgoing() && call->isOffering());
    QVERIFY(!call->active());
    QCOMPARE(call->callInfoDWORD(ThbTapiCall::CallIdInfoIndex), id);
    // The handle used for commands and the call id are different numbers and must not be swapped;
    // farEndHangup() and the log go by the id, drop() on the simulator by the handle.
    QVERIFY(call->handle() != 0 && call->handle() != id);
    QCOMPARE(call->callerID(), (TapiParty{"0221 1234567", "Max Muster"}));
    QCOMPARE(call->calledID(), (TapiParty{"201", "Nebenstelle 201"}));
    QVERIFY(!call->connectedID().addressAvail());

    call->answer();
    rig.settle();
    QVERIFY(call->isConnected() && call->active());
    QVERIFY(call->connectTime().isValid());
    QCOMPARE(call->connectedID().address, QString("0221 1234567"));

    QPointer<ThbTapiCall> watched(call);
    rig.sim.farEndHangup(id);
    rig.settle();
    // The first six entries belong to the ringing call, the next three to answer() ("state
    // Verbunden", "connected", "info") and the last five to the hangup. "idle" is logged without a
    // call id, so it is checked separately, as the very last event.
    QCOMPARE(rig.log.forCall(id),
             QStringList({"begin", "new", "state Ankommend", "callerid", "calledid", "info",
                          "state Verbunden", "connected", "info", "state Getrennt", "disconnected",
                          "state Frei", "end", "deallocate"}));
    QCOMPARE(rig.log.events.last(), QString("idle"));
    QCOMPARE(rig.line.callCount(), 0);
    // The line has already let go of the call, but the object can still be read here. It is
    // deleted only when the event loop runs on, which QTRY_VERIFY lets it do until the QPointer
    // turns null.
    QVERIFY(!call->valid());
    QVERIFY(call->endTime() >= call->connectTime());
    QTRY_VERIFY(watched.isNull()); // freed later, not under the handlers' feet
}

// What the telephone system sends as a name reaches every handler of the call cleaned: no
// bidi override turns it around, no line break splits it; letters of every script stay.
void TstSimulatedLine::callerNamesArriveWithoutFormatCharacters() {
    LineRig rig;
    const quint32 id = rig.sim.incomingCall(0, "0221 1234567",
                                            QString::fromUtf8("\u202eJürgen\u2066\nمحمد\u2069"));
    rig.settle();
    ThbTapiCall* call = rig.callById(id);
    QVERIFY(call);
    // The three bidi characters vanish, and the line break becomes a space, so the two names stay
    // apart: U+2066 and the newline together leave exactly one blank.
    QCOMPARE(call->callerID().name, QString::fromUtf8("Jürgen محمد"));
}

// The call's information can be reported before the call itself is announced. Compared with the
// usual order "info" merely moves from the sixth place to the first; the early message must
// neither get lost nor lead to a second call object.
void TstSimulatedLine::callInfoMayComeBeforeCallBegin() {
    LineRig rig;
    rig.sim.setCallInfoFirst(true);
    const quint32 id = rig.sim.incomingCall(0, "0815");
    rig.settle();
    QCOMPARE(rig.log.forCall(id),
             QStringList({"info", "begin", "new", "state Ankommend", "callerid", "calledid"}));
    QCOMPARE(rig.line.callCount(), 1);
}

// The name is set before dialing, so that calledID() can carry it. Unlike an incoming call, an
// outgoing one logs no "new" after "begin".
void TstSimulatedLine::outgoingCallRingsConnectsAndEnds() {
    LineRig rig;
    rig.sim.setPartyName("0221999", "Erika Beispiel");
    ThbTapiCall* call = rig.line.makeCall("0221999");
    QVERIFY(call);
    QCOMPARE(rig.line.callCount(), 1); // the call exists as soon as it is placed
    rig.settle();
    const quint32 id = call->callId();
    QVERIFY(call->isOutgoing() && !call->isIncoming());
    QCOMPARE(call->state(), RingBack);
    QCOMPARE(call->calledID(), (TapiParty{"0221999", "Erika Beispiel"}));
    QCOMPARE(call->callerID().address, QString("201"));

    rig.sim.farEndAnswer(id);
    rig.settle();
    QVERIFY(call->isConnected());
    call->drop();
    rig.settle();
    QCOMPARE(rig.log.forCall(id),
             QStringList({"begin", "state Wählt", "calledid", "info", "state Verbindungsaufbau",
                          "state Rufton", "state Verbunden", "connected", "info", "state Getrennt",
                          "disconnected", "state Frei", "end", "deallocate"}));
    // The call has ended, so its id no longer names anything that could be answered.
    QVERIFY_THROWS_EXCEPTION(Error, rig.sim.farEndAnswer(id));
}

// A busy far end does not end the call: it stays in the line's list until the user drops it. As
// there was no conversation, connectTime() stays invalid and "connected" is never logged, not even
// while the call is being cleared.
void TstSimulatedLine::busyCallStaysUntilDropped() {
    LineRig rig;
    ThbTapiCall* call = rig.line.makeCall("0221999");
    rig.settle();
    rig.sim.farEndBusy(call->callId());
    rig.settle();
    QCOMPARE(call->state(), Busy);
    QCOMPARE(call->stateText(), QString("Besetzt"));
    QVERIFY(!call->connectTime().isValid());
    QCOMPARE(rig.line.callCount(), 1);
    QVERIFY_THROWS_EXCEPTION(Error, rig.sim.farEndAnswer(call->callId()));
    call->drop();
    rig.settle();
    QCOMPARE(rig.line.callCount(), 0);
    QVERIFY(!rig.log.events.contains(QString("connected %1").arg(call->callId())));
}

void TstSimulatedLine::holdAndUnhold() {
    LineRig rig;
    ThbTapiCall* call = rig.answeredIncoming("0815");
    call->hold();
    rig.settle();
    QVERIFY(call->isHeld() && !call->active());
    QCOMPARE(call->stateText(), QString("Gehalten"));
    call->unhold();
    rig.settle();
    QVERIFY(call->isConnected());
    // An answered incoming call has logged nine events by now, six for ringing and three for the
    // answer, so mid(9) leaves just those of hold and unhold. Taking the call back reports
    // "connected" a second time.
    QCOMPARE(rig.log.forCall(call->callId()).mid(9),
             QStringList({"state Gehalten", "state Verbunden", "connected"}));
}

// Each row pairs a state the call is brought into with a command that does not fit it. A situation
// other than "offering" or "ringing-out" gives an answered incoming call.
void TstSimulatedLine::refusedCommands_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("command");
    QTest::newRow("answer an outgoing call") << "ringing-out"
                                             << "answer";
    QTest::newRow("hold a ringing call") << "offering"
                                         << "hold";
    QTest::newRow("unhold a connected call") << "connected"
                                             << "unhold";
    QTest::newRow("tones on an offering call") << "offering"
                                               << "digits";
    QTest::newRow("tones on a ringing outgoing call") << "ringing-out"
                                                      << "digits";
    QTest::newRow("transfer set-up of an offering call") << "offering"
                                                         << "setup";
    QTest::newRow("complete transfer without a second call") << "connected"
                                                             << "transfer";
    QTest::newRow("conference without a second call") << "connected"
                                                      << "conference";
    // The command is sent with a single space as its target, so a blank number has to be refused
    // like an empty one.
    QTest::newRow("blind transfer to nowhere") << "connected"
                                               << "blind-empty";
    QTest::newRow("remove from no conference") << "connected"
                                               << "remove";
    QTest::newRow("pickup with nothing ringing") << "connected"
                                                 << "pickup";
}

// A refusal must leave no trace: the call keeps its state and no second call appears, which
// matters most for "setup" and "pickup", since these could otherwise add one.
void TstSimulatedLine::refusedCommands() {
    QFETCH(QString, situation);
    QFETCH(QString, command);
    LineRig rig;
    ThbTapiCall* call = nullptr;
    if (situation == "offering") {
        rig.sim.incomingCall(0, "0815");
        rig.settle();
        call = rig.line.call(0);
    } else if (situation == "ringing-out") {
        call = rig.line.makeCall("0815");
        rig.settle();
    } else {
        call = rig.answeredIncoming("0815");
    }
    QVERIFY(call);
    const quint32 stateBefore = call->state();
    try {
        if (command == "answer")
            call->answer();
        else if (command == "hold")
            call->hold();
        else if (command == "unhold")
            call->unhold();
        else if (command == "digits")
            call->generateDigits("1");
        else if (command == "setup")
            call->setupTransfer();
        else if (command == "transfer")
            call->completeTransfer(false);
        else if (command == "conference")
            call->completeTransfer(true);
        else if (command == "blind-empty")
            call->blindTransfer(" ");
        else if (command == "remove")
            call->removeFromConference();
        else if (command == "pickup")
            rig.line.pickup(0, QString(), "0");
        // Reached when the command returned without throwing. A command name in the table that
        // matches no branch ends up here as well, so a typing error fails the row and does not
        // pass unnoticed.
        QFAIL("the command was not refused");
    } catch (const EhbTapiError& e) {
        QVERIFY(!e.message().isEmpty());
    }
    // Events are queued, so a state change caused by the refused command would show only after
    // this.
    rig.settle();
    QCOMPARE(call->state(), stateBefore);
    QCOMPARE(rig.line.callCount(), 1);
}

// Both levels refuse an ended call: the call object itself, and the simulator when given the old
// handle directly. A closed line likewise places no new calls.
void TstSimulatedLine::freedCallRefusesCommands() {
    LineRig rig;
    ThbTapiCall* call = rig.answeredIncoming("0815");
    rig.sim.farEndHangup(call->callId());
    rig.settle();
    QVERIFY(!call->valid());
    QVERIFY_THROWS_EXCEPTION(EhbTapiError, call->drop());
    QVERIFY_THROWS_EXCEPTION(EhbTapiError, rig.sim.drop(call->handle()));
    rig.line.close();
    QVERIFY_THROWS_EXCEPTION(EhbTapiError, rig.line.makeCall("1"));
}

void TstSimulatedLine::blindTransferHandsTheCallerOn() {
    LineRig rig;
    ThbTapiCall* call = rig.answeredIncoming("0815");
    const quint32 id = call->callId();
    call->blindTransfer("205");
    rig.settle();
    QCOMPARE(rig.line.callCount(), 0);
    // A handover records the id of the call given away, its far party and the new target. The
    // transferred call leaves our line completely, down to "deallocate".
    QCOMPARE(rig.sim.handovers(),
             QList<SimulatedTelephonyService::Handover>({{id, "0815", "205"}}));
    QVERIFY(rig.log.forCall(id).endsWith("deallocate"));
}

// The consultation is a second call on the same line, returned by setupTransfer() at once, while
// the first waits on hold. It starts with a dial tone: active, but not connected until its far end
// answers.
void TstSimulatedLine::announcedTransferJoinsBothParties() {
    LineRig rig;
    ThbTapiCall* first = rig.answeredIncoming("0815");
    ThbTapiCall* consultation = first->setupTransfer();
    QVERIFY(consultation && consultation != first);
    QVERIFY(rig.line.hasCall(consultation));
    rig.settle();
    QCOMPARE(first->state(), OnHoldPendingTransfer);
    QVERIFY(first->isHeld());
    QCOMPARE(consultation->state(), DialTone);
    QVERIFY(consultation->active() && !consultation->isConnected());
    // The consultation points back to the call it was made for: this value equals the first call's
    // id.
    QCOMPARE(consultation->callInfoDWORD(7), first->callId());

    consultation->dial("206");
    rig.settle();
    QCOMPARE(consultation->state(), RingBack);
    rig.sim.farEndAnswer(consultation->callId());
    rig.settle();
    QVERIFY(consultation->active() && consultation->isConnected());
    QVERIFY(first->isHeld()); // the far end answering does not take the first call back

    // Joining the parties takes both calls off our line but counts as one handover, under the
    // first call's id: 0815 is now connected with 206.
    first->completeTransfer(false);
    rig.settle();
    QCOMPARE(rig.line.callCount(), 0);
    QCOMPARE(rig.sim.handovers(),
             QList<SimulatedTelephonyService::Handover>({{first->callId(), "0815", "206"}}));
}

// Dropping the consultation ends that call alone. The first one is not taken back by itself and
// keeps waiting in OnHoldPendingTransfer until unhold() is called, though its link value is 0 by
// then.
void TstSimulatedLine::consultationDroppedLeavesFirstCallHeld() {
    LineRig rig;
    ThbTapiCall* first = rig.answeredIncoming("0815");
    ThbTapiCall* consultation = first->setupTransfer();
    consultation->dial("206");
    rig.settle();
    consultation->drop();
    rig.settle();
    QCOMPARE(rig.line.callCount(), 1);
    QCOMPARE(first->state(), OnHoldPendingTransfer);
    QCOMPARE(first->callInfoDWORD(7), 0u);
    first->unhold();
    rig.settle();
    QVERIFY(first->isConnected());
}

// With `true`, completeTransfer() joins the two calls with us in a conference and hands nobody
// over. Both stay on the line, active, and share one conference handle that is not 0.
void TstSimulatedLine::conferenceFromConsultationAndRemoval() {
    LineRig rig;
    ThbTapiCall* first = rig.answeredIncoming("0815");
    ThbTapiCall* second = first->setupTransfer();
    second->dial("206");
    rig.settle();
    rig.sim.farEndAnswer(second->callId());
    rig.settle();
    first->completeTransfer(true);
    rig.settle();
    QCOMPARE(first->state(), Conferenced);
    QCOMPARE(second->state(), Conferenced);
    QVERIFY(first->active() && second->active());
    QVERIFY(first->conferenceCall() != 0);
    QCOMPARE(first->conferenceCall(), second->conferenceCall());
    QVERIFY(rig.sim.handovers().isEmpty());

    // Taking one of two parties out dissolves the conference: the removed call becomes an ordinary
    // connected one and the other goes on hold. Neither keeps a conference handle, and both calls
    // still exist.
    second->removeFromConference();
    rig.settle();
    QVERIFY(second->isConnected());
    QCOMPARE(second->conferenceCall(), 0u);
    QCOMPARE(first->state(), OnHold);
    QCOMPARE(first->conferenceCall(), 0u);
    QCOMPARE(rig.line.callCount(), 2);
}

// Two calls that came in independently can be joined without setupTransfer(), here from the
// connected one while the other is held.
void TstSimulatedLine::conferenceOfTwoCallsEndsWhenOnePartyLeaves() {
    LineRig rig;
    ThbTapiCall* first = rig.answeredIncoming("0815");
    ThbTapiCall* second = rig.answeredIncoming("0816");
    QVERIFY(first->isHeld()); // answering the second call held the first
    QVERIFY(second->isConnected());
    second->completeTransfer(true);
    rig.settle();
    QCOMPARE(first->state(), Conferenced);
    QCOMPARE(second->state(), Conferenced);

    // A third party joins the running conference.
    ThbTapiCall* third = rig.answeredOutgoing("0817");
    QCOMPARE(third->state(), Connected);
    third->completeTransfer(true);
    rig.settle();
    // The same handle shows that the third call was added to the existing conference and that no
    // new one was opened.
    QCOMPARE(third->conferenceCall(), first->conferenceCall());

    // Three calls less two leaves one. With nobody left to confer with, it turns back into a plain
    // connected call without a conference handle.
    rig.sim.farEndHangup(third->callId());
    rig.sim.farEndHangup(first->callId());
    rig.settle();
    QCOMPARE(rig.line.callCount(), 1);
    QVERIFY(second->isConnected());
    QCOMPARE(second->conferenceCall(), 0u);
}

void TstSimulatedLine::toneDigitsOnlyInAConversation() {
    LineRig rig;
    ThbTapiCall* call = rig.answeredOutgoing("0815");
    call->generateDigits("12*#", 100);
    call->dial("9"); // dialing into a connected call sends tones too
    // The simulator has the digits before any settle(), and those sent by dial() are appended to
    // the earlier ones.
    QCOMPARE(rig.sim.callById(call->callId())->digitsSent, QString("12*#9"));
    // One invalid character refuses the whole string: the valid "1" before it is not sent either,
    // as the unchanged "12*#9" at the end shows.
    QVERIFY_THROWS_EXCEPTION(EhbTapiError, call->generateDigits("1x"));
    call->hold();
    // No settle() is needed after hold(): the simulator already treats the call as held, and only
    // the report of it is still queued.
    QVERIFY_THROWS_EXCEPTION(EhbTapiError, call->generateDigits("5"));
    rig.settle();
    QCOMPARE(call->digitsSent(), QString("12*#9"));
}

// Forwarding belongs to the address. While it is set, an incoming call never appears on our line
// and goes straight to the target as a handover.
void TstSimulatedLine::forwardingListSetClearAndHandOn() {
    LineRig rig;
    ThbTapiAddress* address = rig.line.address(0);
    QVERIFY(address->forwardList().isEmpty());
    address->forwardTo("0221555");
    rig.settle();
    QCOMPARE(rig.log.events, QStringList({"address 201 0x40"}));
    QCOMPARE(address->forwardList(),
             QList<ForwardEntry>({{lineforwardmode::Unconditional, QString(), "0221555"}}));

    const quint32 id = rig.sim.incomingCall(0, "0815");
    rig.settle();
    QCOMPARE(rig.line.callCount(), 0);
    QCOMPARE(rig.sim.handovers(),
             QList<SimulatedTelephonyService::Handover>({{id, "0815", "0221555"}}));

    // An empty target clears the list, as does changeForwardList() without entries; the list is up
    // to date at once, before the event arrives.
    address->forwardTo(QString());
    QVERIFY(address->forwardList().isEmpty());
    address->forwardTo("0221556");
    address->changeForwardList();
    rig.settle();
    QVERIFY(address->forwardList().isEmpty());
    // One event for each change: set to 0221555, cleared, set to 0221556, cleared.
    QCOMPARE(rig.log.events.count("address 201 0x40"), 4);
    // The other line's address keeps its own list.
    QVERIFY(rig.sim.forwardList(rig.sim.lines().at(1).id, 0).isEmpty());
}

// An empty extension picks up a call ringing at another line, while a given one takes calls only
// from there: "209" has none ringing, so it is refused.
void TstSimulatedLine::pickupFromAnotherExtension() {
    LineRig rig;
    const quint32 elsewhere = rig.sim.incomingCall(1, "0815", "Max Muster");
    rig.settle();
    QCOMPARE(rig.line.callCount(), 0); // rings at extension 202, not on our line
    QVERIFY_THROWS_EXCEPTION(EhbTapiError, rig.line.pickup(0, "209", "0"));

    rig.line.pickup(0, QString(), "0");
    rig.settle();
    QCOMPARE(rig.line.callCount(), 1);
    ThbTapiCall* call = rig.line.call(0);
    QCOMPARE(call->callId(), elsewhere);
    QVERIFY(call->isIncoming() && call->isConnected());
    QCOMPARE(call->callerID(), (TapiParty{"0815", "Max Muster"}));
    QCOMPARE(rig.sim.calls().size(), 1);
    QCOMPARE(rig.sim.lineIndex(rig.sim.calls().first().line), 0);

    const quint32 directed = rig.sim.incomingCall(1, "0816");
    rig.settle();
    rig.line.pickup(0, "202", "0");
    rig.settle();
    QVERIFY(rig.callById(directed) && rig.callById(directed)->isConnected());
    // Picking up a second call answers it, which puts the current conversation on hold.
    QVERIFY(call->isHeld());
}

void TstSimulatedLine::removedLineClosesTheOpenDevice() {
    LineRig rig;
    QSignalSpy devices(&rig.line, &ThbTapiLine::devicesChanged);
    const quint32 id = rig.sim.incomingCall(0, "0815");
    rig.settle();
    // Emptying the log leaves only the events of the removal: the call is deallocated before the
    // device closes, without the state changes and "end" of a normal hangup.
    rig.log.clear();
    rig.sim.removeLine(0);
    rig.settle();
    QCOMPARE(rig.log.events, QStringList({QString("deallocate %1").arg(id), "deviceclose"}));
    QVERIFY(!rig.line.isOpen());
    QCOMPARE(rig.line.callCount(), 0);
    QCOMPARE(rig.line.addressCount(), 0);
    QCOMPARE(devices.count(), 1);
    // The remaining line moves up to index 0, so index 1 no longer exists and removing it throws.
    QCOMPARE(rig.line.deviceList(), QStringList({"Nebenstelle 202"}));
    QVERIFY(rig.sim.calls().isEmpty());
    QVERIFY_THROWS_EXCEPTION(Error, rig.sim.removeLine(1));
}

// Starts with no lines at all, when opening is refused. A line added later gets index 0 and is
// available straight away, without choosing the device again. A name of blanks is rejected.
void TstSimulatedLine::emptyLineListUntilALineIsAdded() {
    LineRig rig(QStringList{});
    QVERIFY(rig.line.deviceList().isEmpty());
    QVERIFY(!rig.line.available());
    QVERIFY_THROWS_EXCEPTION(EhbTapiError, rig.line.open());
    QCOMPARE(rig.sim.addLine("Nebenstelle Empfang"), 0);
    QVERIFY(rig.line.available());
    rig.line.open();
    QCOMPARE(rig.line.address(0)->address(), QString("201"));
    QVERIFY_THROWS_EXCEPTION(Error, rig.sim.addLine("  "));
}

// Creates an application object without a GUI: the tests show no windows but need an event loop
// for the queued events and the delayed deletion of calls.
QTEST_GUILESS_MAIN(TstSimulatedLine)
#include "tst_simulatedline.moc"

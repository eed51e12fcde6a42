// The softphone's call-control actions on the current line, the line buttons and the keypad.
#include "links/sip/TFLinkSip.h"

#include "base/Prompter.h"
#include "links/TDFKeypad.h"
#include "links/TypedNumber.h"

#include <QAbstractButton>
#include <QAction>
#include <QDateTime>
#include <QFileInfo>
#include <QLineEdit>

namespace qvn {

namespace {
// A null call matches no state, so the callers can pass currentCall() without testing it first.
bool isOneOf(const CallPtr& call, std::initializer_list<SipCallState> states) {
    return call && std::find(states.begin(), states.end(), call->State()) != states.end();
}

// csRinging does not tell the direction. Without the type test, CallActionExecute would try to
// answer, and HangUpActionExecute would decline, a call placed from here.
bool ringsIncoming(const CallPtr& call) {
    return call && call->State() == csRinging && call->CallType() == ctIncoming;
}

// Connected calls: the client holds one call for the next, so a held call counts too.
bool connected(const CallPtr& call) {
    return isOneOf(call, {csActive, csHold});
}

// The keypad key's character: tags 0-9 digits, 10 "*", 11 "#".
QChar keyCharacter(const QAbstractButton& button) {
    const int tag = button.property("Tag").toInt();
    if (tag == 10)
        return QLatin1Char('*');
    if (tag == 11)
        return QLatin1Char('#');
    // Tag 7 gives "7". Tags outside the range are clamped, so 12 gives "9" and -1 gives "0"; a
    // button without a Tag reads as 0.
    return QChar(QLatin1Char('0').unicode() + qBound(0, tag, 9));
}
} // namespace

void TFLinkSip::connectActions() {
    // The lamps and enabled states are refreshed after the handler because it may have changed the
    // lines, a call's state, m_conference or m_recorder.
    const auto handle = [this](const char* name, void (TFLinkSip::*execute)()) {
        connect(action(QLatin1String(name)), &QAction::triggered, this, [this, execute] {
            guarded([&] { (this->*execute)(); });
            UpdateLineLamps();
            updateActions();
        });
    };
    handle("CallAction", &TFLinkSip::CallActionExecute);
    handle("HangUpAction", &TFLinkSip::HangUpActionExecute);
    handle("HoldAction", &TFLinkSip::HoldActionExecute);
    handle("TransferAction", &TFLinkSip::TransferActionExecute);
    handle("ConferenceAction", &TFLinkSip::ConferenceActionExecute);
    handle("RecordAction", &TFLinkSip::RecordActionExecute);
    handle("KeypadAction", &TFLinkSip::KeypadActionExecute);
}

void TFLinkSip::updateActions() {
    const CallPtr c = currentCall();
    const bool dialText = dialField() && !dialField()->text().isEmpty();
    // A free line enables the action even with nothing typed; CallActionExecute then answers the
    // click with a message.
    action(QStringLiteral("CallAction"))
        ->setEnabled(registered() && (!c || dialText || ringsIncoming(c)));
    action(QStringLiteral("HangUpAction"))
        ->setEnabled(isOneOf(c, {csActive, csRinging, csHold, csConnecting, csAutConnecting}));
    QAction* hold = action(QStringLiteral("HoldAction"));
    hold->setEnabled(connected(c));
    // The check mark is taken from the call's state, so it does not stay set after a click that
    // failed to put the call on hold.
    hold->setChecked(isOneOf(c, {csHold}));
    if (connected(c))
        hold->setToolTip(c->State() == csActive ? QStringLiteral("Halten")
                                                : QStringLiteral("Halten deaktivieren"));
    action(QStringLiteral("TransferAction"))->setEnabled(isOneOf(c, {csActive}));
    QAction* conference = action(QStringLiteral("ConferenceAction"));
    // A running conference can be stopped however many calls are left. Starting one takes two
    // connected calls, for example one active and one held.
    if (m_conference) {
        conference->setToolTip(QStringLiteral("Stop Konferenz"));
        conference->setEnabled(true);
    } else {
        conference->setToolTip(QStringLiteral("Konferenz"));
        conference->setEnabled(std::count_if(m_lines.begin(), m_lines.end(), connected) >= 2);
    }
    QAction* record = action(QStringLiteral("RecordAction"));
    // An existing recorder keeps the action enabled after its call has ended, so that the
    // recording can still be saved.
    record->setEnabled(m_recorder || isOneOf(c, {csActive, csRinging, csHold, csConnecting}));
    record->setToolTip(m_recorder ? QStringLiteral("Audio Datei sichern")
                                  : QStringLiteral("Aufzeichnen"));
    const bool keypad = isOneOf(c, {csActive});
    action(QStringLiteral("KeypadAction"))->setEnabled(keypad);
    // The keypad is closed as soon as the current line has no active call, which includes putting
    // the call on hold or choosing another line.
    if (!keypad && DFKeypad)
        DFKeypad->close();
}

// One action both answers and dials. An incoming ringing call on the current line is answered, any
// other call there blocks dialling, and a free line dials the typed number.
void TFLinkSip::CallActionExecute() {
    const CallPtr c = currentCall();
    if (!registered()) {
        m_ringTone.reset();
        return;
    }
    if (ringsIncoming(c)) {
        // The devices are set before Answer() so that the call starts with the ones selected now.
        c->setAudioInDeviceID(SelectedWaveInDevice());
        c->setAudioOutDeviceID(SelectedWaveOutDevice());
        c->Answer();
        // The answered call is passed along so that it is skipped even if its state still reads
        // csRinging. The tone goes on while another line has an incoming call ringing.
        updateRingTone(c);
        logBlock(QStringLiteral(" CallAction"), c);
        Q_EMIT lineState(LineWord::Connect, c->RemoteUser());
        journalRecorder().connected(journalCall(*c), QDateTime::currentDateTime());
        return;
    }
    if (c)
        return;
    const QString typed = dialField() ? dialField()->text() : QString();
    if (typed.isEmpty()) {
        prompter().message(caption::Info, QStringLiteral("Keine wählbare Nummer gefunden!"));
        return;
    }
    const QString dial = typedDialForm(typed);
    if (dial.isEmpty())
        return;
    placeCall(m_currentLine, dial, QStringLiteral(" CallAction"));
    // The field is cleared only after the call was placed; an exception from placeCall() leaves
    // the number there for another try.
    dialField()->clear();
}

// The zero-based line must be free, because its entry in m_lines is overwritten. CallActionExecute
// ensures this by returning earlier when the current line has a call.
void TFLinkSip::placeCall(int line, const QString& dial, const QString& label) {
    const CallPtr call = SipClient->Call(dial, SelectedWaveInDevice(), SelectedWaveOutDevice());
    m_lines[line] = call;
    logBlock(label, call);
    Q_EMIT lineState(LineWord::Begin, dial);
    journalRecorder().began(journalCall(*call));
}

// Calls ended here raise no OnBye: the call-ended steps run here.
void TFLinkSip::HangUpActionExecute() {
    // This copy is needed after runCallEndedSteps() has emptied the line's entry, since the log
    // and the journal still read the call.
    const CallPtr c = currentCall();
    if (!c)
        return;
    // Only an unanswered incoming call is declined. An outgoing call that is still ringing goes to
    // EndCall().
    if (ringsIncoming(c))
        SipClient->Decline(c);
    else
        SipClient->EndCall(c);
    runCallEndedSteps(c);
}

// Toggles between active and held, switching the call's audio output along with it. In other
// states nothing happens.
void TFLinkSip::HoldActionExecute() {
    const CallPtr c = currentCall();
    if (isOneOf(c, {csActive})) {
        SipClient->Hold(c);
        c->setEnableAudioOut(false);
    } else if (isOneOf(c, {csHold})) {
        SipClient->UnHold(c);
        c->setEnableAudioOut(true);
    }
}

void TFLinkSip::TransferActionExecute() {
    const auto target = prompter().inputText(QStringLiteral("Verbinden mit ..."),
                                             QStringLiteral("Rufnummer:"), QString());
    // The call may have ended while the box was open.
    const CallPtr c = currentCall();
    if (!target || !isOneOf(c, {csActive}))
        return;
    if (const QString dial = typedDialForm(*target); !dial.isEmpty())
        SipClient->UnattendedTransfer(c, dial);
}

void TFLinkSip::ConferenceActionExecute() {
    if (m_conference)
        m_conference.reset();
    else
        m_conference = SipClient->CreateConference();
    // One loop serves both directions: after a start the connected calls join the new conference,
    // after a stop they are given the now empty m_conference and so leave it.
    for (const CallPtr& call : m_lines) {
        if (connected(call))
            call->setConference(m_conference);
    }
}

// The recorder is dropped whether the recording was saved or not.
void TFLinkSip::RecordActionExecute() {
    // The first click starts a recording, the next one ends it and offers to save it.
    if (!m_recorder) {
        m_recorder = SipClient->CreateRecorder();
        if (const CallPtr c = currentCall())
            c->setRecorder(m_recorder);
        return;
    }
    // m_recorder is emptied and the calls are detached before the file dialog opens, so the
    // recording does not run on behind it and the next click starts a new one.
    const RecorderPtr recorder = std::exchange(m_recorder, nullptr);
    for (const CallPtr& call : m_lines) {
        if (call && call->Recorder() == recorder)
            call->setRecorder(nullptr);
    }
    const QString proposal =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss")) + ".wav";
    auto path = prompter().pickSaveFile(QStringLiteral("Aufzeichnung speichern unter"), proposal,
                                        QStringLiteral("Wave (*.wav)"));
    if (!path || path->isEmpty())
        return;
    // "talk" becomes "talk.wav", while a name that already has a suffix is left as typed.
    if (QFileInfo(*path).suffix().isEmpty())
        *path += QStringLiteral(".wav");
    recorder->Save(*path);
}

void TFLinkSip::KeypadActionExecute() {
    // An open keypad is kept. Connecting its keys a second time would enter each digit twice.
    if (DFKeypad)
        return;
    DFKeypad = TDFKeypad::open(*this);
    connect(DFKeypad, &TDFKeypad::keyClicked, this, &TFLinkSip::SBtnWahlClick);
}

void TFLinkSip::SBtnLineClick(QAbstractButton* button) {
    if (!button)
        return;
    // Tags count from 1 and m_currentLine from 0: tag 2 gives index 1. A missing tag reads as 0,
    // is raised to 1 and gives index 0.
    m_currentLine = qBound(1, button->property("Tag").toInt(), LineCount) - 1;
    UpdateLineLamps();
    updateActions();
}

void TFLinkSip::SBtnWahlClick(QAbstractButton* button) {
    if (!button)
        return;
    const QChar key = keyCharacter(*button);
    const CallPtr c = currentCall();
    guarded([&] {
        // During an active call the key is sent as a tone; otherwise, even with a held call, it is
        // added to the number being typed.
        if (isOneOf(c, {csActive}))
            SipClient->SendDtmf(c, key);
        else if (QLineEdit* field = dialField())
            field->setText(field->text() + key);
    });
}

} // namespace qvn

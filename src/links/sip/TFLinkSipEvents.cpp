// The softphone client's events: lines, ring tone, journal rows and the call window's signals.
#include "links/sip/TFLinkSip.h"

#include "base/Prompter.h"
#include "links/JournalNumber.h"

#include <QLocale>

namespace qvn {

namespace {
const QString CallOver = QStringLiteral("0");

// The line state of a call that is still on a line.
LineWord lineStateWord(const ICall& call) {
    switch (call.State()) {
    case csActive:
    case csHold:
    case csTransferring:
    case csAutTransferring:
        return LineWord::Connect;
    case csRinging:
        if (call.CallType() == ctIncoming)
            return LineWord::Call;
        break;
    default:
        break;
    }
    return LineWord::Begin;
}
} // namespace

void TFLinkSip::connectClientEvents() {
    const auto on = [this](auto signal, auto handler) {
        connect(SipClient.get(), signal, this, [this, handler](const CallPtr& call) {
            guarded([&] { (this->*handler)(call); });
            updateActions();
        });
    };
    on(&TSipClient::OnCall, &TFLinkSip::OnCall);
    on(&TSipClient::OnAnswer, &TFLinkSip::OnAnswer);
    on(&TSipClient::OnBye, &TFLinkSip::OnBye);
    connect(SipClient.get(), &TSipClient::OnDtmf, this,
            [this](const CallPtr& call, const QString& digits) {
                guarded([&] { OnDtmf(call, digits); });
            });
    connect(SipClient.get(), &TSipClient::OnPlayed, this,
            [this] { logBlock(QStringLiteral(" OnPlayed"), nullptr); });
    connect(SipClient.get(), &TSipClient::OnRegistration, this,
            [this](bool registered) { OnRegistration(registered); });
}

JournalCall TFLinkSip::journalCall(const ICall& call) const {
    // An outgoing call's number is in dial form; stored numbers never carry the outside line.
    JournalCall c;
    c.callId = call.SessionID();
    c.handle = call.SessionNo();
    c.incoming = call.CallType() == ctIncoming;
    c.outgoing = !c.incoming;
    const QString remote = c.incoming
                               ? call.RemoteUser()
                               : JournalNumber(call.RemoteUser(), dialingSettings().dialingRules());
    c.calledNumber = c.incoming ? extension() : remote;
    c.callerNumber = c.incoming ? remote : extension();
    return c;
}

void TFLinkSip::OnRegistration(bool registered) {
    Q_EMIT deviceStateChanged();
    Q_EMIT onlineChanged(registered);
    updateActions();
}

// A call that finds no free line is declined, but still journaled and presented as an
// incoming call that was never connected. A caller who gave up before the call got here takes
// no line and rings nothing; its end follows.
void TFLinkSip::OnCall(const CallPtr& call) {
    const bool over = call->State() == csInactive;
    const int line = over ? -1 : freeLine();
    if (line >= 0) {
        m_lines[line] = call;
        startRingTone();
    } else if (!over) {
        SipClient->Decline(call);
    }
    logBlock(QStringLiteral(" OnCall"), call);
    Q_EMIT incomingCallBegan(QString(), call->RemoteUser());
    if (line >= 0)
        Q_EMIT lineState(LineWord::Call, call->RemoteUser());
    journalRecorder().began(journalCall(*call));
    if (!call->RemoteUser().isEmpty())
        Q_EMIT callerNumberKnown(call->RemoteUser());
    if (line < 0 && !over)
        runCallEndedSteps(call);
    UpdateLineLamps();
}

void TFLinkSip::OnAnswer(const CallPtr& call) {
    updateRingTone();
    const int rows = journalRecorder().connected(journalCall(*call), QDateTime::currentDateTime());
    logBlock(QStringLiteral(" OnAnswer"), call,
             {QStringLiteral(" UpdRecordLogConnect->RowsAffected = ") + QString::number(rows)});
    Q_EMIT lineState(LineWord::Connect, call->RemoteUser());
    UpdateLineLamps();
}

// The far end ended the call, or it failed.
void TFLinkSip::OnBye(const CallPtr& call) {
    if (std::find(m_lines.begin(), m_lines.end(), call) != m_lines.end())
        Q_EMIT lineState(LineWord::Disconnect, CallOver);
    runCallEndedSteps(call);
}

void TFLinkSip::runCallEndedSteps(const CallPtr& call) {
    bool wasOnLine = false;
    for (int line = 0; line < LineCount; ++line) {
        if (m_lines[line] == call) {
            m_lines[line].reset();
            m_dtmf[line].clear();
            wasOnLine = true;
        }
    }
    updateRingTone();
    UpdateLineLamps();
    logBlock(QStringLiteral(" OnBye"), call,
             {QStringLiteral(" CallTime: ") +
                  QLocale::system().toString(call->CallTime(), QLocale::ShortFormat),
              QStringLiteral(" Duration: ") + QString::number(call->Duration()) +
                  QStringLiteral(" Sekunden")});
    Q_EMIT callEnded(call->CallType() == ctIncoming);
    journalCallEnd(call);
    if (wasOnLine)
        emitLineStateAfterEnd();
}

// After a call's end the state is that of a call still on another line, the current one first.
void TFLinkSip::emitLineStateAfterEnd() {
    Q_EMIT lineState(LineWord::End, CallOver);
    CallPtr remaining = currentCall();
    for (int line = 0; line < LineCount && !remaining; ++line)
        remaining = m_lines[line];
    if (remaining)
        Q_EMIT lineState(lineStateWord(*remaining), remaining->RemoteUser());
}

void TFLinkSip::journalCallEnd(const CallPtr& call) {
    if (!journalRecorder().hasJournal())
        return;
    const JournalEnd end =
        journalRecorder().ended(journalCall(*call), QDateTime::currentDateTime());
    logRows(QStringLiteral(" UpdRecordLogCallEnd->RowsAffected = "), end.ended);
    logRows(QStringLiteral(" UpdCallLogName->RowsAffected = "), end.named);
}

void TFLinkSip::OnDtmf(const CallPtr& call, const QString& digits) {
    for (int line = 0; line < LineCount; ++line) {
        if (m_lines[line] == call && call->State() == csActive)
            m_dtmf[line] += digits;
    }
    ShowSipDisplay();
}

void TFLinkSip::startRingTone() {
    m_ringTone.reset();
    m_ringTone = SipClient->StartRingTone(ringWaveFile(), SelectedWaveRingDevice());
}

void TFLinkSip::updateRingTone(const CallPtr& answered) {
    for (const CallPtr& call : m_lines) {
        if (call && call != answered && call->State() == csRinging &&
            call->CallType() == ctIncoming)
            return;
    }
    m_ringTone.reset();
}

} // namespace qvn

// The TAPI link's line events: journal rows and debug blocks.
#include "links/tapi/TFLinkTapi.h"

#include "base/Prompter.h"
#include "links/JournalNumber.h"
#include "telephony/line/ThbTapiCall.h"
#include "telephony/line/ThbTapiLine.h"

namespace qvn {

namespace {
// The call as the journal keeps it. An outgoing call reports the dialled string; the journal
// keeps it without the outside-line digit, like every stored number.
JournalCall journalCall(const ThbTapiCall* call) {
    const QString& called = call->calledID().address;
    JournalCall c;
    c.callId = static_cast<int>(call->callInfoDWORD(ThbTapiCall::CallIdInfoIndex));
    c.handle = static_cast<int>(call->handle());
    c.incoming = call->isIncoming();
    c.outgoing = call->isOutgoing();
    c.calledName = call->calledID().name;
    // Only the dialled string of an outgoing call goes through the dialling rules; for other calls
    // the called number is kept as the line reports it.
    c.calledNumber =
        call->isOutgoing() ? JournalNumber(called, dialingSettings().dialingRules()) : called;
    c.callerName = call->callerID().name;
    c.callerNumber = call->callerID().address;
    c.endTime = call->endTime();
    return c;
}

using V = TapiValue;

// The remote party's name, or its number when the name is empty.
QString partnerText(const ThbTapiCall& call) {
    // Follows the same rule as remoteParty() of the call list: the called party if outgoing,
    // otherwise the caller. The text is empty when neither name nor number is known.
    const TapiParty& remote = call.isOutgoing() ? call.calledID() : call.callerID();
    return remote.name.isEmpty() ? remote.address : remote.name;
}

// Stands in the partner's place of lineState for "DISCONNECT" and "END", where the other states
// carry partnerText().
const QString CallOver = QStringLiteral("0");
} // namespace

void TFLinkTapi::connectLineEvents() {
    const auto on = [this](auto signal, auto handler) {
        connect(hbTapiLine1, signal, this,
                [this, handler](ThbTapiCall* call) { guarded([&] { (this->*handler)(call); }); });
    };
    on(&ThbTapiLine::callBegin, &TFLinkTapi::OnCallBegin);
    on(&ThbTapiLine::callerID, &TFLinkTapi::OnCallerID);
    on(&ThbTapiLine::calledID, &TFLinkTapi::OnCalledID);
    on(&ThbTapiLine::callInfo, &TFLinkTapi::OnCallInfo);
    on(&ThbTapiLine::connected, &TFLinkTapi::OnConnected);
    on(&ThbTapiLine::callEnd, &TFLinkTapi::OnCallEnd);
    const auto logOnly = [this](auto signal, const QString& label) {
        connect(hbTapiLine1, signal, this,
                [this, label](ThbTapiCall* call) { logBlock(label, *call, TapiCallValues); });
    };
    logOnly(&ThbTapiLine::newCall, QStringLiteral(" OnNewCall"));
    logOnly(&ThbTapiLine::redirectingID, QStringLiteral(" OnRedirectingID"));
    logOnly(&ThbTapiLine::redirectionID, QStringLiteral(" OnRedirectionID"));
    connect(hbTapiLine1, &ThbTapiLine::disconnected, this, [this](ThbTapiCall* call) {
        Q_EMIT lineState(LineWord::Disconnect, CallOver);
        logBlock(
            QStringLiteral(" OnDisconnected"), *call,
            {V::CallID, V::Handle, V::EndTime, V::CallerID, V::CalledID, V::Outgoing, V::Incoming});
    });
    connect(hbTapiLine1, &ThbTapiLine::callState, this, [this](ThbTapiCall* call, quint32 state) {
        logBlock(QStringLiteral(" OnCallState"), *call, TapiCallValues,
                 {QStringLiteral(" CallState: ") + QString::number(state)});
    });
}

void TFLinkTapi::logBlock(const QString& label, const ThbTapiCall& call,
                          std::initializer_list<TapiValue> values, const QStringList& extra) {
    if (!debugging())
        return;
    log(label);
    for (const QString& line : tapiDebugLines(call, values) + extra)
        log(line);
    logLineAsIs(QString());
}

void TFLinkTapi::logRows(const QString& label, int rows) {
    // Has no debugging() test of its own, unlike logBlock(); callers reach it only when a journal
    // is present.
    log(label + QString::number(rows));
}

// Call begin and call information come in either order: whichever is first inserts the row.
void TFLinkTapi::OnCallBegin(ThbTapiCall* call) {
    if (call->isOutgoing())
        Q_EMIT lineState(LineWord::Begin, partnerText(*call));
    else if (call->isIncoming()) {
        Q_EMIT incomingCallBegan(call->callerID().name, call->callerID().address);
        Q_EMIT lineState(LineWord::Call, partnerText(*call));
    }
    logBlock(QStringLiteral(" OnCallBegin"), *call, TapiCallValues);
    if (!journalRecorder().hasJournal())
        return;
    const JournalUpsert step = journalRecorder().partyKnown(journalCall(call));
    if (call->isIncoming())
        logRows(QStringLiteral(" UpdRecordLogCallerID->RowsAffected = "), step.updated);
    else if (call->isOutgoing())
        logRows(QStringLiteral(" UpdRecordLogCalledID->RowsAffected = "), step.updated);
    if (step.created)
        log(QStringLiteral(" CreateRecordLog->Execute()"));
}

void TFLinkTapi::OnCallerID(ThbTapiCall* call) {
    logBlock(QStringLiteral(" OnCallerID"), *call, TapiCallValues);
    const QString number = call->callerID().address;
    // Only an incoming call with a number starts a contact search; a withheld number ends here
    // after the debug block.
    if (!call->isIncoming() || number.isEmpty())
        return;
    log(QStringLiteral(" SearchAndViewKontakt(") + number + QStringLiteral(") ..."));
    // Directly connected receivers run before emit returns, so whatever they log stands between
    // the two lines around it.
    Q_EMIT callerNumberKnown(number);
    log(QStringLiteral(" erledigt."));
}

void TFLinkTapi::OnCalledID(ThbTapiCall* call) {
    logBlock(QStringLiteral(" OnCalledID"), *call,
             {V::CallID, V::Handle, V::CallerID, V::CalledID, V::Outgoing, V::Incoming});
    // Only a row count comes back here, without the created flag that OnCallBegin gets.
    if (journalRecorder().hasJournal())
        logRows(QStringLiteral(" UpdRecordCallLogCalledID->RowsAffected = "),
                journalRecorder().calledKnown(journalCall(call)));
}

// Handles caller, called and connected party independently, so one event can write up to three
// blocks. For each party a name or a number alone is enough.
void TFLinkTapi::OnCallInfo(ThbTapiCall* call) {
    const bool journaling = journalRecorder().hasJournal();
    const TapiParty& caller = call->callerID();
    const TapiParty& called = call->calledID();
    const TapiParty& connected = call->connectedID();
    if (debugging())
        log(QStringLiteral(" OnCallInfo"));
    if (caller.addressAvail() || caller.nameAvail()) {
        logBlock(QStringLiteral(" OnCallInfo->CallerID"), *call,
                 {V::CallID, V::Handle, V::CallerID, V::CallerIDName, V::Outgoing, V::Incoming});
        if (journaling) {
            const JournalUpsert step = journalRecorder().callerKnown(journalCall(call));
            logRows(QStringLiteral(" UpdRecordLogCallerID->RowsAffected = "), step.updated);
            if (step.created)
                log(QStringLiteral(" CreateRecordLogCallerID->Execute()"));
        }
    }
    // Logged only; the journal receives the called party through OnCalledID.
    if (called.addressAvail() || called.nameAvail())
        logBlock(QStringLiteral(" OnCallInfo->CalledID "), *call,
                 {V::CallID, V::Handle, V::CalledID, V::CalledIDName, V::Outgoing, V::Incoming});
    if (connected.addressAvail() || connected.nameAvail()) {
        logBlock(QStringLiteral(" OnCallInfo->ConnectedID "), *call,
                 {V::CallID, V::Handle, V::ConnectTime, V::CallerID, V::CalledID, V::ConnectedID,
                  V::ConnectedIDName, V::Outgoing, V::Incoming});
        // Name and number of the connected party are passed separately because journalCall() does
        // not fill them in. Only incoming calls record who took the call.
        if (journaling && call->isIncoming())
            logRows(QStringLiteral(" UpdRecordLogConnectedID->RowsAffected = "),
                    journalRecorder().connectedPartyKnown(journalCall(call), connected.name,
                                                          connected.address, call->connectTime()));
    }
}

void TFLinkTapi::OnConnected(ThbTapiCall* call) {
    logBlock(
        QStringLiteral(" OnConnected"), *call,
        {V::CallID, V::Handle, V::ConnectTime, V::CallerID, V::CalledID, V::Outgoing, V::Incoming});
    Q_EMIT lineState(LineWord::Connect, partnerText(*call));
    if (journalRecorder().hasJournal())
        logRows(QStringLiteral(" UpdRecordLogConnect->RowsAffected = "),
                journalRecorder().connected(journalCall(call), call->connectTime()));
}

void TFLinkTapi::OnCallEnd(ThbTapiCall* call) {
    logBlock(
        QStringLiteral(" OnCallEnd"), *call,
        {V::CallID, V::Handle, V::EndTime, V::CallerID, V::CalledID, V::Outgoing, V::Incoming});
    Q_EMIT callEnded(call->isIncoming());
    if (journalRecorder().hasJournal()) {
        const JournalEnd end = journalRecorder().ended(journalCall(call), call->endTime());
        logRows(QStringLiteral(" UpdRecordLogCallEnd->RowsAffected = "), end.ended);
        logRows(QStringLiteral(" UpdCallLogName->RowsAffected = "), end.named);
    }
    Q_EMIT lineState(LineWord::End, CallOver);
}

} // namespace qvn

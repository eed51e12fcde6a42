// The TAPI link's line events: journal rows and debug blocks.
#include "links/tapi/TFLinkTapi.h"

#include "base/Prompter.h"
#include "data/TDMDbIsam.h"
#include "links/JournalNumber.h"
#include "telephony/line/ThbTapiCall.h"
#include "telephony/line/ThbTapiLine.h"

#include <QPlainTextEdit>

namespace qvn {

namespace {
int callId(const ThbTapiCall* call) {
    return static_cast<int>(call->callInfoDWORD(ThbTapiCall::CallIdInfoIndex));
}

int handle(const ThbTapiCall* call) {
    return static_cast<int>(call->handle());
}

// An outgoing call reports the dialled string; the journal keeps it without the outside-line
// digit, like every stored number.
QString journalCalled(const ThbTapiCall* call) {
    const QString& number = call->calledID().address;
    return call->isOutgoing() ? JournalNumber(number, dialingSettings().dialingRules()) : number;
}

using V = TapiValue;

// The remote party's name, or its number when the name is empty.
QString partnerText(const ThbTapiCall& call) {
    const TapiParty& remote = call.isOutgoing() ? call.calledID() : call.callerID();
    return remote.name.isEmpty() ? remote.address : remote.name;
}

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
        Q_EMIT lineState(QStringLiteral("DISCONNECT"), CallOver);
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
    memo()->appendPlainText(QString());
}

void TFLinkTapi::logRows(const QString& label, int rows) {
    log(label + QString::number(rows));
}

// Call begin and call information come in either order: whichever is first inserts the row.
void TFLinkTapi::OnCallBegin(ThbTapiCall* call) {
    if (call->isOutgoing())
        Q_EMIT lineState(QStringLiteral("BEGIN"), partnerText(*call));
    else if (call->isIncoming()) {
        Q_EMIT incomingCallBegan(call->callerID().name, call->callerID().address);
        Q_EMIT lineState(QStringLiteral("CALL"), partnerText(*call));
    }
    logBlock(QStringLiteral(" OnCallBegin"), *call, TapiCallValues);
    TDMDbIsam* dm = journal();
    if (!dm)
        return;
    int changed = 0;
    if (call->isIncoming()) {
        changed = dm->UpdRecordLogCallerID(callId(call), handle(call), true, call->isOutgoing(),
                                           call->callerID().name, call->callerID().address);
        logRows(QStringLiteral(" UpdRecordLogCallerID->RowsAffected = "), changed);
    } else if (call->isOutgoing()) {
        changed = dm->UpdRecordLogCalledID(callId(call), handle(call), false, true,
                                           call->calledID().name, journalCalled(call));
        logRows(QStringLiteral(" UpdRecordLogCalledID->RowsAffected = "), changed);
    }
    if (changed == 0) {
        dm->CreateRecordLog(callId(call), handle(call), call->isIncoming(), call->isOutgoing(),
                            call->calledID().name, journalCalled(call), call->callerID().name,
                            call->callerID().address);
        log(QStringLiteral(" CreateRecordLog->Execute()"));
    }
}

void TFLinkTapi::OnCallerID(ThbTapiCall* call) {
    logBlock(QStringLiteral(" OnCallerID"), *call, TapiCallValues);
    const QString number = call->callerID().address;
    if (!call->isIncoming() || number.isEmpty())
        return;
    log(QStringLiteral(" SearchAndViewKontakt(") + number + QStringLiteral(") ..."));
    Q_EMIT callerNumberKnown(number);
    log(QStringLiteral(" erledigt."));
}

void TFLinkTapi::OnCalledID(ThbTapiCall* call) {
    logBlock(QStringLiteral(" OnCalledID"), *call,
             {V::CallID, V::Handle, V::CallerID, V::CalledID, V::Outgoing, V::Incoming});
    if (TDMDbIsam* dm = journal())
        logRows(QStringLiteral(" UpdRecordCallLogCalledID->RowsAffected = "),
                dm->UpdRecordLogCalledID(callId(call), handle(call), call->isIncoming(),
                                         call->isOutgoing(), call->calledID().name,
                                         journalCalled(call)));
}

void TFLinkTapi::OnCallInfo(ThbTapiCall* call) {
    TDMDbIsam* dm = journal();
    const TapiParty& caller = call->callerID();
    const TapiParty& called = call->calledID();
    const TapiParty& connected = call->connectedID();
    if (debugging())
        log(QStringLiteral(" OnCallInfo"));
    if (caller.addressAvail() || caller.nameAvail()) {
        logBlock(QStringLiteral(" OnCallInfo->CallerID"), *call,
                 {V::CallID, V::Handle, V::CallerID, V::CallerIDName, V::Outgoing, V::Incoming});
        if (dm) {
            const int changed =
                dm->UpdRecordLogCallerID(callId(call), handle(call), call->isIncoming(),
                                         call->isOutgoing(), caller.name, caller.address);
            logRows(QStringLiteral(" UpdRecordLogCallerID->RowsAffected = "), changed);
            if (changed == 0) {
                dm->CreateRecordLog(callId(call), handle(call), call->isIncoming(),
                                    call->isOutgoing(), called.name, journalCalled(call),
                                    caller.name, caller.address);
                log(QStringLiteral(" CreateRecordLogCallerID->Execute()"));
            }
        }
    }
    if (called.addressAvail() || called.nameAvail())
        logBlock(QStringLiteral(" OnCallInfo->CalledID "), *call,
                 {V::CallID, V::Handle, V::CalledID, V::CalledIDName, V::Outgoing, V::Incoming});
    if (connected.addressAvail() || connected.nameAvail()) {
        logBlock(QStringLiteral(" OnCallInfo->ConnectedID "), *call,
                 {V::CallID, V::Handle, V::ConnectTime, V::CallerID, V::CalledID, V::ConnectedID,
                  V::ConnectedIDName, V::Outgoing, V::Incoming});
        if (dm && call->isIncoming())
            logRows(QStringLiteral(" UpdRecordLogConnectedID->RowsAffected = "),
                    dm->UpdRecordLogConnectedID(callId(call), handle(call), true,
                                                call->isOutgoing(), connected.name,
                                                connected.address, journalCalled(call),
                                                caller.address, call->connectTime()));
    }
}

void TFLinkTapi::OnConnected(ThbTapiCall* call) {
    logBlock(
        QStringLiteral(" OnConnected"), *call,
        {V::CallID, V::Handle, V::ConnectTime, V::CallerID, V::CalledID, V::Outgoing, V::Incoming});
    Q_EMIT lineState(QStringLiteral("CONNECT"), partnerText(*call));
    if (TDMDbIsam* dm = journal())
        logRows(QStringLiteral(" UpdRecordLogConnect->RowsAffected = "),
                dm->UpdRecordLog(callId(call), handle(call), call->isIncoming(), call->isOutgoing(),
                                 journalCalled(call), call->callerID().address,
                                 call->connectTime()));
}

void TFLinkTapi::OnCallEnd(ThbTapiCall* call) {
    logBlock(
        QStringLiteral(" OnCallEnd"), *call,
        {V::CallID, V::Handle, V::EndTime, V::CallerID, V::CalledID, V::Outgoing, V::Incoming});
    Q_EMIT callEnded(call->isIncoming());
    TDMDbIsam* dm = journal();
    if (dm) {
        logRows(QStringLiteral(" UpdRecordLogCallEnd->RowsAffected = "),
                dm->UpdRecordLogCallEnd(callId(call), handle(call), call->isIncoming(),
                                        call->isOutgoing(), journalCalled(call),
                                        call->callerID().address, call->endTime()));
        logRows(QStringLiteral(" UpdCallLogName->RowsAffected = "),
                dm->UpdCallLogName(false, callId(call)));
    }
    Q_EMIT lineState(QStringLiteral("END"), CallOver);
}

} // namespace qvn

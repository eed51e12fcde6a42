/*
 * Moves calls between parties and lines: it sets up and completes transfers, joins and splits
 * conferences and picks up calls ringing elsewhere. setupTransfer pairs a call with a new
 * consultation call, and completeTransfer later finds that partner and either hands the call on or
 * joins both in a conference. A transfer leaves a handover record and ends the calls here, while a
 * conference keeps its calls and marks them with a shared conferenceHandle.
 */
#include "telephony/linesim/SimulatedTelephonyService.h"

// Transfers, conferences and pick-up of the simulated telephone system.

namespace qvn {

using namespace linecallstate;

namespace {
constexpr quint32 InConversation = Connected | HeldStates | Conferenced;
// Includes calls that still ring at the far end, so a transfer can be completed before the third
// party answers. A conference needs both calls in conversation.
constexpr quint32 TransferTargets = Connected | HeldStates | Proceeding | RingBack;
const QString PickupGroup = QStringLiteral("0");
} // namespace

// Stored in both directions so that either call finds the other. The map uses handles, while the
// snapshots carry call ids.
void SimulatedTelephonyService::linkConsultation(CallSnapshot& first, CallSnapshot& second) {
    m_consultation.insert(first.handle, second.handle);
    m_consultation.insert(second.handle, first.handle);
    first.relatedCallId = second.callId;
    second.relatedCallId = first.callId;
}

void SimulatedTelephonyService::unlinkConsultation(quint32 handle) {
    // take() gives 0 when there is no link; 0 is not a handle, so unlinked calls pass through
    // without an event.
    const quint32 other = m_consultation.take(handle);
    if (other == 0)
        return;
    m_consultation.remove(other);
    if (m_calls.contains(handle))
        m_calls[handle].relatedCallId = 0;
    if (m_calls.contains(other)) {
        // The remaining call learns that it has no related call any more.
        m_calls[other].relatedCallId = 0;
        post(CallEvent::CallInfo, m_calls[other]);
    }
}

// Returns null when no call fits. Members of the same conference are skipped, so a conference can
// find a further call to take in.
CallSnapshot* SimulatedTelephonyService::transferPartner(const CallSnapshot& call,
                                                         quint32 partnerStates) {
    // The consultation call of a set-up transfer, else the newest other call of the line.
    const quint32 consultation = m_consultation.value(call.handle);
    if (consultation != 0 && (m_calls[consultation].state & partnerStates) != 0)
        return &m_calls[consultation];
    CallSnapshot* partner = nullptr;
    for (CallSnapshot& other : m_calls) {
        const bool sameConference =
            call.conferenceHandle != 0 && other.conferenceHandle == call.conferenceHandle;
        if (other.line == call.line && other.handle != call.handle && !sameConference &&
            (other.state & partnerStates) != 0)
            partner = &other;
    }
    return partner;
}

quint32 SimulatedTelephonyService::setupTransfer(quint32 handle) {
    CallSnapshot& call = callRef(handle);
    requireState(call, Connected, QStringLiteral("Die Übergabe kann nicht vorbereitet werden."));
    if (m_consultation.contains(handle))
        throw EhbTapiError(QStringLiteral("Für diesen Anruf läuft schon eine Rückfrage."));
    CallSnapshot& consultation = createOutgoing(call.line);
    // Linked before the state change, so the hold event already names the related call.
    linkConsultation(call, consultation);
    setState(call, OnHoldPendingTransfer);
    post(CallEvent::Begin, consultation);
    post(CallEvent::State, consultation);
    return consultation.handle;
}

void SimulatedTelephonyService::joinConference(CallSnapshot& call, CallSnapshot& partner) {
    quint32 conference = call.conferenceHandle ? call.conferenceHandle : partner.conferenceHandle;
    // Drawn from the counter for call handles, so it cannot equal the handle of a call.
    if (conference == 0)
        conference = m_nextHandle++;
    unlinkConsultation(call.handle);
    unlinkConsultation(partner.handle);
    for (CallSnapshot* member : {&call, &partner}) {
        // A party already in this conference keeps its state and gets no second event when another
        // joins.
        if (member->conferenceHandle == conference)
            continue;
        member->conferenceHandle = conference;
        setState(*member, Conferenced);
    }
}

void SimulatedTelephonyService::completeTransfer(quint32 handle, bool toConference) {
    CallSnapshot& call = callRef(handle);
    if (toConference) {
        requireState(call, InConversation,
                     QStringLiteral("Die Konferenz ist nicht möglich: kein Gespräch."));
        CallSnapshot* partner = transferPartner(call, InConversation);
        if (!partner)
            throw EhbTapiError(
                QStringLiteral("Die Konferenz ist nicht möglich: kein zweites Gespräch."));
        joinConference(call, *partner);
        return;
    }
    requireState(call, TransferTargets, QStringLiteral("Der Anruf kann nicht übergeben werden."));
    CallSnapshot* partner = transferPartner(call, TransferTargets);
    // Conference members cannot be transferred.
    if (!partner || call.conferenceHandle || partner->conferenceHandle)
        throw EhbTapiError(QStringLiteral("Die Übergabe ist nicht möglich: kein zweiter Anruf."));
    // With 555 on this call and 202 on the partner, the record says that 555 went to 202. Both
    // calls then end on this line.
    addHandover(call, remoteNumber(*partner));
    const quint32 partnerHandle = partner->handle;
    endCall(handle);
    endCall(partnerHandle);
}

void SimulatedTelephonyService::blindTransfer(quint32 handle, const QString& number) {
    CallSnapshot& call = callRef(handle);
    // Offering is allowed too, so a ringing call can be passed on unanswered.
    requireState(call, Offering | Connected | HeldStates,
                 QStringLiteral("Der Anruf kann nicht übergeben werden."));
    if (number.trimmed().isEmpty())
        throw EhbTapiError(QStringLiteral("Keine Rufnummer für die Übergabe."));
    addHandover(call, number.trimmed());
    endCall(handle);
}

void SimulatedTelephonyService::removeFromConference(quint32 handle) {
    CallSnapshot& call = callRef(handle);
    requireState(call, Conferenced, QStringLiteral("Der Anruf ist in keiner Konferenz."));
    // The user talks to the removed party alone; a single party left waits on hold.
    leaveConference(call, OnHold);
    // Members that remain in a larger conference are not Connected, so they go on talking among
    // themselves.
    holdConnectedCalls(call.line, handle);
    enterConnected(call);
}

// A destination address selects calls ringing at that address and the group is then ignored;
// without one, group "0" matches a call ringing on another line. The oldest match is taken.
void SimulatedTelephonyService::pickup(LineId line, int addressId, const QString& destAddress,
                                       const QString& groupId) {
    const Line& own = addressLine(line, addressId);
    const QString dest = destAddress.trimmed();
    const CallSnapshot* ringing = nullptr;
    for (const CallSnapshot& other : m_calls) {
        if (other.line == line || other.state != Offering)
            continue;
        const bool matches =
            dest.isEmpty() ? groupId.trimmed() == PickupGroup : other.called.address == dest;
        if (matches) {
            ringing = &other;
            break;
        }
    }
    if (!ringing)
        throw EhbTapiError(QStringLiteral("Es ist kein Anruf zum Heranholen vorhanden."));
    // A copy, because endCall removes the entry that ringing points to.
    const CallSnapshot picked = *ringing;
    endCall(picked.handle);

    holdConnectedCalls(line, 0);
    // The same call of the telephone system, now on this line.
    CallSnapshot& call = createCall(line, picked.callId);
    call.incoming = true;
    call.caller = picked.caller;
    call.called = {own.address, own.name};
    // Begin and NewCall report the call as Accepted; enterConnected then posts the change to
    // Connected.
    call.state = Accepted;
    post(CallEvent::Begin, call);
    post(CallEvent::NewCall, call);
    post(CallEvent::CallerId, call);
    post(CallEvent::CalledId, call);
    enterConnected(call);
}

} // namespace qvn

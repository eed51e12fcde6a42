/*
 * Keeps the lines and calls of a small telephone system in memory and turns commands from the line
 * side and from the far ends into state changes and events. A command looks up its line or call,
 * checks that the state allows it, changes the stored snapshot and posts events, which are emitted
 * later from the event loop. Calls live in one map by handle from createCall until endCall or the
 * removal of their line. Commands of the line refuse with EhbTapiError, control methods that look
 * up an index or call id with Error.
 */
#include "telephony/linesim/SimulatedTelephonyService.h"

#include <QRegularExpression>

namespace qvn {

using namespace linecallstate;

namespace {
// States in which an outgoing call can still be answered or found busy. States are bit flags, so
// one mask tests all three.
constexpr quint32 RingingAtFarEnd = Dialing | Proceeding | RingBack;
constexpr int FirstExtension = 201;
} // namespace

QStringList SimulatedTelephonyService::defaultLineNames() {
    return {QStringLiteral("Nebenstelle 201"), QStringLiteral("Nebenstelle 202")};
}

SimulatedTelephonyService::SimulatedTelephonyService(const QStringList& lineNames, QObject* parent)
    : TelephonyProvider(parent) {
    qRegisterMetaType<CallSnapshot>();
    qRegisterMetaType<CallEvent>();
    for (const QString& name : lineNames)
        addLine(name);
}

// --- lines and addresses ---

QList<TelephonyProvider::LineInfo> SimulatedTelephonyService::lines() const {
    QList<LineInfo> infos;
    for (const Line& line : m_lines)
        infos.append({line.id, line.name, line.openCount > 0});
    return infos;
}

// Looks a line up by its id. Ids are drawn from a growing counter and not reused, so an id kept
// after removal throws instead of reaching another line.
const SimulatedTelephonyService::Line& SimulatedTelephonyService::lineRef(LineId line) const {
    for (const Line& candidate : m_lines) {
        if (candidate.id == line)
            return candidate;
    }
    throw EhbTapiError(QStringLiteral("Die Leitung ist nicht mehr vorhanden."));
}

SimulatedTelephonyService::Line& SimulatedTelephonyService::lineRef(LineId line) {
    return const_cast<Line&>(std::as_const(*this).lineRef(line));
}

// Takes a position in the list, not an id; positions behind a removed line move down by one.
SimulatedTelephonyService::Line& SimulatedTelephonyService::lineAt(int index) {
    if (index < 0 || index >= m_lines.size())
        throw Error(QStringLiteral("Die Leitung %1 gibt es nicht.").arg(index));
    return m_lines[index];
}

int SimulatedTelephonyService::lineIndex(LineId line) const {
    for (int i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].id == line)
            return i;
    }
    return -1;
}

// Each line has one address, so 0 is the sole valid address id.
SimulatedTelephonyService::Line& SimulatedTelephonyService::addressLine(LineId line,
                                                                        int addressId) {
    Line& owner = lineRef(line);
    if (addressId != 0)
        throw EhbTapiError(QStringLiteral("Die Adresse %1 gibt es nicht.").arg(addressId));
    return owner;
}

// Opens are counted: a line opened twice stays open until it has been closed twice.
void SimulatedTelephonyService::openLine(LineId line) {
    ++lineRef(line).openCount;
}

// Unlike openLine, this accepts a line that is gone or already closed and does nothing, so a close
// that follows removeLine does not throw.
void SimulatedTelephonyService::closeLine(LineId line) {
    for (Line& candidate : m_lines) {
        if (candidate.id == line && candidate.openCount > 0)
            --candidate.openCount;
    }
}

QStringList SimulatedTelephonyService::addresses(LineId line) const {
    const int index = lineIndex(line);
    return index < 0 ? QStringList() : QStringList{m_lines[index].address};
}

QList<ForwardEntry> SimulatedTelephonyService::forwardList(LineId line, int addressId) const {
    const int index = lineIndex(line);
    return index < 0 || addressId != 0 ? QList<ForwardEntry>() : m_lines[index].forwards;
}

// Replaces the forwarding, so a line has one unconditional entry at most. A blank number leaves
// the list empty, which is how clearForwardList works; the address event is sent in both cases.
void SimulatedTelephonyService::forwardTo(LineId line, int addressId, const QString& number) {
    Line& owner = addressLine(line, addressId);
    owner.forwards.clear();
    if (!number.trimmed().isEmpty())
        owner.forwards.append({lineforwardmode::Unconditional, QString(), number.trimmed()});
    queue([this, line, addressId] {
        Q_EMIT addressStateChanged(line, addressId, lineaddressstate::Forward);
    });
}

void SimulatedTelephonyService::clearForwardList(LineId line, int addressId) {
    forwardTo(line, addressId, QString());
}

// One above the highest address in use, starting at 201. With 201 and 202 present the next is 203;
// if 202 is removed first, 202 is given out again.
QString SimulatedTelephonyService::nextAddress() const {
    int highest = FirstExtension - 1;
    for (const Line& line : m_lines)
        highest = std::max(highest, line.address.toInt());
    return QString::number(highest + 1);
}

int SimulatedTelephonyService::addLine(const QString& name) {
    if (name.trimmed().isEmpty())
        throw Error(QStringLiteral("Eine Leitung braucht einen Namen."));
    Line line;
    line.id = m_nextLineId++;
    line.name = name.trimmed();
    line.address = nextAddress();
    // Lets calls to or from this extension show the line's name.
    m_partyNames.insert(line.address, line.name);
    m_lines.append(line);
    queue([this] { Q_EMIT linesChanged(); });
    return static_cast<int>(m_lines.size()) - 1;
}

void SimulatedTelephonyService::removeLine(int lineIndex) {
    // A copy, because removeAt destroys the list entry and the address, id and open count are
    // needed afterwards.
    const Line line = lineAt(lineIndex);
    m_lines.removeAt(lineIndex);
    m_partyNames.remove(line.address);
    // The line's calls vanish with it; the line component frees its own on device close.
    for (auto it = m_calls.begin(); it != m_calls.end();) {
        if (it->line == line.id) {
            // Has to run before the erase, since it clears the link in both directions and tells
            // the other call. It edits existing entries without inserting or removing any, so the
            // iterator stays valid.
            unlinkConsultation(it.key());
            it = m_calls.erase(it);
        } else {
            ++it;
        }
    }
    // Whoever has the line open hears that it closed before hearing that the list changed.
    if (line.openCount > 0)
        queue([this, id = line.id] { Q_EMIT lineClosed(id); });
    queue([this] { Q_EMIT linesChanged(); });
}

void SimulatedTelephonyService::setPartyName(const QString& number, const QString& name) {
    m_partyNames.insert(number, name);
}

// --- calls: lookup, events, states ---

std::optional<CallSnapshot> SimulatedTelephonyService::call(quint32 handle) const {
    const auto it = m_calls.constFind(handle);
    if (it == m_calls.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<CallSnapshot> SimulatedTelephonyService::callById(quint32 callId) const {
    for (const CallSnapshot& call : m_calls) {
        if (call.callId == callId)
            return call;
    }
    return std::nullopt;
}

// The reference points into m_calls. It survives the insertion of further calls, but not endCall
// for this handle.
CallSnapshot& SimulatedTelephonyService::callRef(quint32 handle) {
    const auto it = m_calls.find(handle);
    if (it == m_calls.end())
        throw EhbTapiError(QStringLiteral("Der Anruf besteht nicht mehr."));
    return *it;
}

CallSnapshot& SimulatedTelephonyService::callByIdRef(quint32 callId) {
    for (CallSnapshot& call : m_calls) {
        if (call.callId == callId)
            return call;
    }
    throw Error(QStringLiteral("Einen Anruf %1 gibt es nicht.").arg(callId));
}

// The far end is the called party of an outgoing call and the caller of an incoming one.
QString SimulatedTelephonyService::remoteNumber(const CallSnapshot& call) {
    return call.outgoing ? call.called.address : call.caller.address;
}

// Signals are emitted in the order they were queued. The service is the context object, so those
// still waiting are dropped when it is destroyed.
void SimulatedTelephonyService::queue(std::function<void()> signal) {
    // Events reach the line component as messages, after the command that caused them.
    QMetaObject::invokeMethod(this, std::move(signal), Qt::QueuedConnection);
}

// The lambda holds its own copy of the call, so a receiver sees the call as it was when posted,
// even if it has since moved on or been removed.
void SimulatedTelephonyService::post(CallEvent event, const CallSnapshot& call) {
    queue([this, event, call] { Q_EMIT callEvent(call.line, event, call); });
}

// Stores a call without reporting it; the caller fills it in and posts the events. The handle is
// new each time, while a nonzero callId is kept, as pickup needs for a call that changes lines.
CallSnapshot& SimulatedTelephonyService::createCall(LineId line, quint32 callId) {
    CallSnapshot call;
    call.callId = callId != 0 ? callId : m_nextCallId++;
    call.handle = m_nextHandle++;
    call.line = line;
    return m_calls.insert(call.handle, call).value();
}

void SimulatedTelephonyService::setState(CallSnapshot& call, quint32 state) {
    call.state = state;
    post(CallEvent::State, call);
}

// Passes when the call is in at least one of the given states. Callers run it before changing
// anything, so a refused command leaves the call as it was.
void SimulatedTelephonyService::requireState(const CallSnapshot& call, quint32 states,
                                             const QString& refusal) const {
    if ((call.state & states) == 0)
        throw EhbTapiError(refusal);
}

// Used both for the first connection and for coming back from hold or a conference. A valid
// connectTime marks the later cases: the original time and connected party are kept, and no
// further CallInfo is posted.
void SimulatedTelephonyService::enterConnected(CallSnapshot& call) {
    const bool first = !call.connectTime.isValid();
    if (first) {
        call.connectTime = QDateTime::currentDateTime();
        const QString remote = remoteNumber(call);
        call.connected = {remote, m_partyNames.value(remote)};
    }
    setState(call, Connected);
    post(CallEvent::Connected, call);
    if (first)
        post(CallEvent::CallInfo, call);
}

// Puts the line's other connected calls on hold before one becomes active. Conference members are
// in state Conferenced and stay untouched. An exceptHandle of 0 spares no call, since handles
// start at 0x10001.
void SimulatedTelephonyService::holdConnectedCalls(LineId line, quint32 exceptHandle) {
    for (CallSnapshot& other : m_calls) {
        if (other.line == line && other.handle != exceptHandle && other.state == Connected)
            setState(other, OnHold);
    }
}

// Runs through the dialing states at once and leaves the call in RingBack, where it waits for the
// far end. Receivers still see Dialing, Proceeding and RingBack in turn, because each event
// carries its own copy. Dialing 202 finds the name of that line; an unknown number gets an empty
// name.
void SimulatedTelephonyService::startDialing(CallSnapshot& call, const QString& number) {
    call.called = {number, m_partyNames.value(number)};
    setState(call, Dialing);
    post(CallEvent::CalledId, call);
    post(CallEvent::CallInfo, call);
    setState(call, Proceeding);
    setState(call, RingBack);
}

// The one way a call ends, whichever side ends it. Links to other calls are cut first, so the
// closing events no longer show a related call or conference. The events then go from Disconnected
// through Idle to End and Deallocate. The map entry is removed last because the reference is used
// until then.
void SimulatedTelephonyService::endCall(quint32 handle) {
    CallSnapshot& call = callRef(handle);
    unlinkConsultation(handle);
    leaveConference(call, Connected);
    call.endTime = QDateTime::currentDateTime();
    setState(call, Disconnected);
    post(CallEvent::Disconnected, call);
    setState(call, Idle);
    post(CallEvent::End, call);
    post(CallEvent::Deallocate, call);
    m_calls.remove(handle);
}

// Does nothing for a call outside a conference, and leaves the state of the departing call to the
// caller. When one of three members leaves, the other two stay in conference; when one of two
// leaves, the last becomes an ordinary call in remainingState.
void SimulatedTelephonyService::leaveConference(CallSnapshot& call, quint32 remainingState) {
    const quint32 conference = call.conferenceHandle;
    if (conference == 0)
        return;
    // Cleared before the search so that the departing call is not counted among the rest.
    call.conferenceHandle = 0;
    QList<CallSnapshot*> rest;
    for (CallSnapshot& other : m_calls) {
        if (other.conferenceHandle == conference)
            rest.append(&other);
    }
    // A conference with one party left is an ordinary call again.
    if (rest.size() != 1)
        return;
    CallSnapshot& last = *rest.first();
    last.conferenceHandle = 0;
    if (remainingState == Connected)
        enterConnected(last);
    else
        setState(last, remainingState);
}

// --- commands of the line ---

SimulatedTelephonyService::Line& SimulatedTelephonyService::openLineRef(LineId line) {
    Line& own = lineRef(line);
    if (own.openCount == 0)
        throw EhbTapiError(QStringLiteral("Die Leitung ist nicht geöffnet."));
    return own;
}

CallSnapshot& SimulatedTelephonyService::createOutgoing(LineId line) {
    const Line& own = openLineRef(line);
    CallSnapshot& call = createCall(line);
    call.outgoing = true;
    call.caller = {own.address, own.name};
    // Set directly rather than through setState, so no State event gets ahead of Begin.
    call.state = DialTone;
    return call;
}

quint32 SimulatedTelephonyService::makeCall(LineId line, const QString& number) {
    const QString dialed = number.trimmed();
    // Checked before other calls are put on hold, so a closed line is refused without disturbing
    // them.
    openLineRef(line);
    holdConnectedCalls(line, 0);
    CallSnapshot& call = createOutgoing(line);
    // Without a number the call stays at dial tone until dial() supplies one.
    if (dialed.isEmpty()) {
        post(CallEvent::Begin, call);
        post(CallEvent::State, call);
    } else {
        // Call begin already knows whom the call is for.
        call.called = {dialed, m_partyNames.value(dialed)};
        call.state = Dialing;
        post(CallEvent::Begin, call);
        startDialing(call, dialed);
    }
    return call.handle;
}

void SimulatedTelephonyService::answer(quint32 handle) {
    CallSnapshot& call = callRef(handle);
    requireState(call, Offering | Accepted,
                 QStringLiteral("Der Anruf kann nicht angenommen werden."));
    holdConnectedCalls(call.line, handle);
    enterConnected(call);
}

void SimulatedTelephonyService::drop(quint32 handle) {
    endCall(handle);
}

// At dial tone the number starts the call. In other states it is sent as tones, which
// generateDigits allows just in a conversation.
void SimulatedTelephonyService::dial(quint32 handle, const QString& number) {
    CallSnapshot& call = callRef(handle);
    if (call.state == DialTone) {
        if (number.trimmed().isEmpty())
            throw EhbTapiError(QStringLiteral("Keine Rufnummer zum Wählen."));
        startDialing(call, number.trimmed());
        return;
    }
    generateDigits(handle, number, 100);
}

void SimulatedTelephonyService::hold(quint32 handle) {
    CallSnapshot& call = callRef(handle);
    requireState(call, Connected, QStringLiteral("Der Anruf kann nicht gehalten werden."));
    setState(call, OnHold);
}

// Resumes a held call and holds the one that was active. A consultation link stays in place, so a
// prepared transfer can still be completed.
void SimulatedTelephonyService::unhold(quint32 handle) {
    CallSnapshot& call = callRef(handle);
    requireState(call, HeldStates, QStringLiteral("Der Anruf wird nicht gehalten."));
    holdConnectedCalls(call.line, handle);
    enterConnected(call);
}

void SimulatedTelephonyService::generateDigits(quint32 handle, const QString& digits,
                                               int durationMs) {
    Q_UNUSED(durationMs)
    CallSnapshot& call = callRef(handle);
    requireState(call, Connected | Conferenced,
                 QStringLiteral("Töne können nur in einem Gespräch gesendet werden."));
    // Lower-case letters, spaces and empty input are refused as a whole: "12a" sends nothing, not
    // even "12".
    static const QRegularExpression dtmf(QStringLiteral("^[0-9*#A-D]+$"));
    if (!dtmf.match(digits).hasMatch())
        throw EhbTapiError(QStringLiteral("Ungültige Wahlzeichen: \"%1\"").arg(digits));
    call.digitsSent += digits;
}

// --- the far ends ---

quint32 SimulatedTelephonyService::incomingCall(int lineIndex, const QString& number,
                                                const QString& name) {
    const Line& line = lineAt(lineIndex);
    // A forwarded call never rings here: the handover is recorded and no call is stored, so
    // callById finds nothing for the returned id.
    if (!line.forwards.isEmpty()) {
        const quint32 callId = m_nextCallId++;
        m_handovers.append({callId, number, line.forwards.first().destAddress});
        return callId;
    }
    CallSnapshot& call = createCall(line.id);
    call.incoming = true;
    // A name given with the call wins over the one stored for the number.
    call.caller = {number, name.isEmpty() ? m_partyNames.value(number) : name};
    call.called = {line.address, line.name};
    call.state = Offering;
    if (m_callInfoFirst)
        post(CallEvent::CallInfo, call);
    post(CallEvent::Begin, call);
    post(CallEvent::NewCall, call);
    post(CallEvent::State, call);
    post(CallEvent::CallerId, call);
    post(CallEvent::CalledId, call);
    if (!m_callInfoFirst)
        post(CallEvent::CallInfo, call);
    return call.callId;
}

void SimulatedTelephonyService::farEndAnswer(quint32 callId) {
    CallSnapshot& call = callByIdRef(callId);
    if (!call.outgoing || (call.state & RingingAtFarEnd) == 0)
        throw Error(QStringLiteral("Der Anruf %1 klingelt bei keiner Gegenstelle.").arg(callId));
    enterConnected(call);
}

// The call stays in the list in state Busy until it is dropped or the far end hangs up.
void SimulatedTelephonyService::farEndBusy(quint32 callId) {
    CallSnapshot& call = callByIdRef(callId);
    if (!call.outgoing || (call.state & RingingAtFarEnd) == 0)
        throw Error(QStringLiteral("Der Anruf %1 klingelt bei keiner Gegenstelle.").arg(callId));
    setState(call, Busy);
}

void SimulatedTelephonyService::farEndHangup(quint32 callId) {
    endCall(callByIdRef(callId).handle);
}

// Reads the call, so it has to run before endCall removes it.
void SimulatedTelephonyService::addHandover(const CallSnapshot& call, const QString& destination) {
    m_handovers.append({call.callId, remoteNumber(call), destination});
}

} // namespace qvn

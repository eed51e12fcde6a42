#include "telephony/line/ThbTapiCall.h"

#include "base/NameText.h"
#include "telephony/line/TelephonyProvider.h"
#include "telephony/line/ThbTapiLine.h"

namespace qvn {

using namespace linecallstate;

namespace {

// The parties' names as the telephone system sent them may hold anything; the call carries
// them as every part of the program shows and keeps them.
CallSnapshot withCleanNames(CallSnapshot data) {
    for (TapiParty* party : {&data.caller, &data.called, &data.connected})
        party->name = cleanName(party->name);
    return data;
}

} // namespace

ThbTapiCall::ThbTapiCall(ThbTapiLine& line, TelephonyProvider& provider, const CallSnapshot& data)
    : QObject(&line)
    , m_line(line)
    , m_provider(provider)
    , m_data(withCleanNames(data)) {}

void ThbTapiCall::update(const CallSnapshot& data) {
    m_data = withCleanNames(data);
}

bool ThbTapiCall::isOffering() const {
    return m_data.state == Offering;
}

bool ThbTapiCall::isDialing() const {
    return m_data.state == Dialing;
}

bool ThbTapiCall::isHeld() const {
    return (m_data.state & HeldStates) != 0;
}

bool ThbTapiCall::isConnected() const {
    return m_data.state == Connected;
}

bool ThbTapiCall::active() const {
    // A state is a single bit and the mask is 0xB08: Connected (0x100) leaves a bit standing and
    // is active, OnHold (0x400) gives 0 and is not.
    return (m_data.state & (DialTone | Proceeding | Connected | Conferenced)) != 0;
}

quint32 ThbTapiCall::callInfoDWORD(int index) const {
    switch (index) {
    case 4:
        return m_data.line;
    case CallIdInfoIndex:
        return m_data.callId;
    case 7:
        return m_data.relatedCallId;
    default:
        return 0;
    }
}

quint32 ThbTapiCall::callStatusDWORD(int index) const {
    return index == 3 ? m_data.state : 0;
}

void ThbTapiCall::requireValid() const {
    // Deletion of a freed call is deferred, so its object can still be reached for a while; the
    // flag keeps a dead handle from being sent to the provider.
    if (!m_valid)
        throw EhbTapiError(QStringLiteral("Der Anruf besteht nicht mehr."));
}

void ThbTapiCall::answer() {
    requireValid();
    m_provider.answer(handle());
}

void ThbTapiCall::drop() {
    requireValid();
    m_provider.drop(handle());
}

void ThbTapiCall::dial(const QString& number) {
    requireValid();
    m_provider.dial(handle(), number);
}

void ThbTapiCall::hold() {
    requireValid();
    m_provider.hold(handle());
}

void ThbTapiCall::unhold() {
    requireValid();
    m_provider.unhold(handle());
}

ThbTapiCall* ThbTapiCall::setupTransfer() {
    requireValid();
    // adoptCall() returns the existing object if an event has already created one for the new
    // handle.
    return m_line.adoptCall(m_provider.setupTransfer(handle()));
}

void ThbTapiCall::completeTransfer(bool toConference) {
    requireValid();
    m_provider.completeTransfer(handle(), toConference);
}

void ThbTapiCall::blindTransfer(const QString& number) {
    requireValid();
    m_provider.blindTransfer(handle(), number);
}

void ThbTapiCall::removeFromConference() {
    requireValid();
    m_provider.removeFromConference(handle());
}

void ThbTapiCall::generateDigits(const QString& digits, int durationMs) {
    requireValid();
    m_provider.generateDigits(handle(), digits, durationMs);
}

} // namespace qvn

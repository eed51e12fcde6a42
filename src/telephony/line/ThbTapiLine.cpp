/*
 * Turns the provider's events for one open line into call objects and signals. A call event for
 * another line is dropped; otherwise the call is found by handle or created, its snapshot is
 * refreshed, and only then is the matching signal emitted. Commands that return a handle use the
 * same lookup, which keeps one object per handle. Closing, from either side, goes through
 * release(), which frees the calls before the addresses.
 */
#include "telephony/line/ThbTapiLine.h"

#include "telephony/line/TelephonyProvider.h"
#include "telephony/line/ThbTapiAddress.h"
#include "telephony/line/ThbTapiCall.h"

#include <QHash>

namespace qvn {

ThbTapiLine::ThbTapiLine(QObject* parent)
    : ThbTapiLine(telephonyProvider(), parent) {}

ThbTapiLine::ThbTapiLine(TelephonyProvider& provider, QObject* parent)
    : QObject(parent)
    , m_provider(provider)
    , m_providerAlive(&provider) {
    connect(&m_provider, &TelephonyProvider::callEvent, this, &ThbTapiLine::onCallEvent);
    connect(&m_provider, &TelephonyProvider::addressStateChanged, this,
            &ThbTapiLine::onAddressState);
    connect(&m_provider, &TelephonyProvider::lineClosed, this, &ThbTapiLine::onLineClosed);
    // Passed on without a line check, so device changes are reported even while this line is
    // closed.
    connect(&m_provider, &TelephonyProvider::linesChanged, this, &ThbTapiLine::devicesChanged);
    connect(&m_provider, &TelephonyProvider::lineError, this,
            [this](LineId line, const QString& message) {
                if (isOwnLine(line))
                    Q_EMIT error(message);
            });
}

ThbTapiLine::~ThbTapiLine() {
    // Nobody listens to a line that is going away.
    blockSignals(true);
    close();
}

QStringList ThbTapiLine::deviceList() const {
    QStringList names;
    for (const auto& line : m_provider.lines())
        names.append(line.name);
    return names;
}

void ThbTapiLine::setDeviceID(int deviceId) {
    // Selecting the current position again leaves an open line and its calls alone.
    if (deviceId != m_deviceId)
        close();
    m_deviceId = deviceId;
}

bool ThbTapiLine::available() const {
    return m_deviceId >= 0 && m_deviceId < m_provider.lines().size();
}

QString ThbTapiLine::deviceName() const {
    return deviceList().value(m_deviceId);
}

void ThbTapiLine::open() {
    if (m_open)
        return;
    if (!available())
        throw EhbTapiError(QStringLiteral("Die Leitung %1 ist nicht verfügbar.").arg(m_deviceId));
    // The position is turned into the lasting id once, here. Events and commands then go by
    // m_openLine, which stays right when the removal of another line shifts the positions.
    const LineId line = m_provider.lines().at(m_deviceId).id;
    m_provider.openLine(line);
    m_openLine = line;
    m_open = true;
    const int count = static_cast<int>(m_provider.addresses(line).size());
    for (int i = 0; i < count; ++i)
        m_addresses.append(new ThbTapiAddress(m_provider, line, i, this));
}

void ThbTapiLine::close() {
    if (!m_open)
        return;
    const LineId line = m_openLine;
    // The local state goes first: with m_open cleared, a lineClosed signal sent in response to
    // closeLine() no longer counts as this line's, so deviceClose is not emitted for a close the
    // program asked for.
    release();
    if (m_providerAlive)
        m_provider.closeLine(line);
}

void ThbTapiLine::setActive(bool active) {
    if (active)
        open();
    else
        close();
}

void ThbTapiLine::requireOpen() const {
    if (!m_open)
        throw EhbTapiError(QStringLiteral("Die Leitung ist nicht geöffnet."));
}

ThbTapiCall* ThbTapiLine::makeCall(const QString& number) {
    requireOpen();
    return adoptCall(m_provider.makeCall(m_openLine, number));
}

void ThbTapiLine::pickup(int addressID, const QString& destAddress, const QString& groupID) {
    requireOpen();
    m_provider.pickup(m_openLine, addressID, destAddress, groupID);
}

ThbTapiAddress* ThbTapiLine::address(int index) const {
    return m_addresses.value(index);
}

ThbTapiCall* ThbTapiLine::call(int index) const {
    return m_calls.value(index);
}

bool ThbTapiLine::hasCall(const ThbTapiCall* call) const {
    // Compares pointers without reading the object, so it can be asked about a call that has since
    // been deleted.
    return call && m_calls.contains(call);
}

ThbTapiCall* ThbTapiLine::callByHandle(quint32 handle) const {
    for (ThbTapiCall* call : m_calls) {
        if (call->handle() == handle)
            return call;
    }
    return nullptr;
}

ThbTapiCall* ThbTapiLine::adoptCall(quint32 handle) {
    // An event sent during the command may have created the object already. A second one for the
    // same handle would leave the caller with an object that receives no updates.
    if (ThbTapiCall* known = callByHandle(handle))
        return known;
    const auto data = m_provider.call(handle);
    if (!data)
        throw EhbTapiError(QStringLiteral("Der Anruf besteht nicht mehr."));
    return createCall(*data);
}

ThbTapiCall* ThbTapiLine::createCall(const CallSnapshot& data) {
    auto* call = new ThbTapiCall(*this, m_provider, data);
    m_calls.append(call);
    return call;
}

void ThbTapiLine::freeCall(ThbTapiCall* call) {
    // The call leaves the list and becomes invalid before the signal, so handlers no longer find
    // it by handle and its commands are refused. deleteLater() keeps the object readable for the
    // handlers that run now.
    m_calls.removeOne(call);
    call->invalidate();
    Q_EMIT callDeallocate(call);
    call->deleteLater();
}

void ThbTapiLine::release() {
    // The list is read afresh in each round, newest call first, because callDeallocate handlers
    // run in between. Unlike a Deallocate event, this path does not emit idle.
    while (!m_calls.isEmpty())
        freeCall(m_calls.constLast());
    qDeleteAll(m_addresses);
    m_addresses.clear();
    m_open = false;
}

void ThbTapiLine::onCallEvent(LineId line, CallEvent event, const CallSnapshot& data) {
    if (!isOwnLine(line))
        return;
    ThbTapiCall* call = callByHandle(data.handle);
    if (!call) {
        // A freed call's late events have nothing left to describe.
        if (event == CallEvent::Deallocate)
            return;
        // Whichever event comes first creates the call, so caller information that arrives ahead
        // of Begin is not lost.
        call = createCall(data);
    }
    // Updating before the Deallocate branch lets callDeallocate handlers see the final snapshot
    // too.
    call->update(data);
    if (event == CallEvent::Deallocate) {
        freeCall(call);
        if (m_calls.isEmpty())
            Q_EMIT idle();
        return;
    }
    emitCallEvent(event, call);
}

void ThbTapiLine::emitCallEvent(CallEvent event, ThbTapiCall* call) {
    using CallSignal = void (ThbTapiLine::*)(ThbTapiCall*);
    // State is absent because its signal takes a second argument, and Deallocate because
    // onCallEvent() has dealt with it. An event without an entry would give a null pointer and
    // emit nothing.
    static const QHash<CallEvent, CallSignal> signalOf{
        {CallEvent::Begin, &ThbTapiLine::callBegin},
        {CallEvent::NewCall, &ThbTapiLine::newCall},
        {CallEvent::CallerId, &ThbTapiLine::callerID},
        {CallEvent::CalledId, &ThbTapiLine::calledID},
        {CallEvent::CallInfo, &ThbTapiLine::callInfo},
        {CallEvent::Connected, &ThbTapiLine::connected},
        {CallEvent::Disconnected, &ThbTapiLine::disconnected},
        {CallEvent::End, &ThbTapiLine::callEnd},
        {CallEvent::RedirectingId, &ThbTapiLine::redirectingID},
        {CallEvent::RedirectionId, &ThbTapiLine::redirectionID},
    };
    if (event == CallEvent::State)
        Q_EMIT callState(call, call->state());
    else if (const CallSignal signal = signalOf.value(event))
        Q_EMIT(this->*signal)(call);
}

void ThbTapiLine::onAddressState(LineId line, int addressId, quint32 state) {
    if (!isOwnLine(line))
        return;
    if (ThbTapiAddress* address = m_addresses.value(addressId))
        Q_EMIT addressState(address, state);
}

void ThbTapiLine::onLineClosed(LineId line) {
    if (!isOwnLine(line))
        return;
    // closeLine() is not called, since the provider reported the close itself. deviceClose comes
    // after the callDeallocate signals of the remaining calls.
    release();
    Q_EMIT deviceClose();
}

} // namespace qvn

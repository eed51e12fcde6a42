/*
 * Drives calls through the simulated line. Each step acts on the line or the simulator and then
 * calls settle(), because results show only after the queued events are delivered.
 */
#include "LineRig.h"

namespace qvn::test {

LineRig::LineRig(const QStringList& lines)
    : sim(lines) {
    if (!lines.isEmpty()) {
        line.setDeviceID(0);
        line.open();
    }
    settle();
    // Drops the events of opening, so a test's log starts empty.
    log.clear();
}

ThbTapiCall* LineRig::callById(quint32 callId) const {
    for (int i = 0; i < line.callCount(); ++i) {
        if (line.call(i)->callId() == callId)
            return line.call(i);
    }
    return nullptr;
}

ThbTapiCall* LineRig::answeredIncoming(const QString& number) {
    const quint32 id = sim.incomingCall(0, number);
    settle();
    ThbTapiCall* call = callById(id);
    // Null when the line reported no call with this id; the caller gets that null.
    if (call) {
        call->answer();
        settle();
    }
    return call;
}

ThbTapiCall* LineRig::answeredOutgoing(const QString& number) {
    ThbTapiCall* call = line.makeCall(number);
    settle();
    sim.farEndAnswer(call->callId());
    settle();
    return call;
}

} // namespace qvn::test

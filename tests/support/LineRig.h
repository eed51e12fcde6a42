#pragma once

#include "LineEventLog.h"

#include "telephony/line/ThbTapiCall.h"
#include "telephony/linesim/SimulatedTelephonyService.h"

namespace qvn::test {

// A simulated telephone system with its first line open in a line component, and the log of
// that line's events.
struct LineRig {
    SimulatedTelephonyService sim;
    ThbTapiLine line{sim};
    LineEventLog& log = *new LineEventLog(line);

    explicit LineRig(const QStringList& lines = SimulatedTelephonyService::defaultLineNames());

    void settle() { deliverEvents(sim); }
    ThbTapiCall* callById(quint32 callId) const;
    // An incoming call from `number` on line 0 that the user has answered.
    ThbTapiCall* answeredIncoming(const QString& number);
    // An outgoing call to `number` that the far end has answered.
    ThbTapiCall* answeredOutgoing(const QString& number);
};

} // namespace qvn::test

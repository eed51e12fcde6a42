#pragma once

#include "base/Error.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

namespace qvn {

// Call states: one bit of the standard LINECALLSTATE set, with the standard values.
namespace linecallstate {
constexpr quint32 Idle = 0x1;
constexpr quint32 Offering = 0x2;
constexpr quint32 Accepted = 0x4;
constexpr quint32 DialTone = 0x8;
constexpr quint32 Dialing = 0x10;
constexpr quint32 RingBack = 0x20;
constexpr quint32 Busy = 0x40;
constexpr quint32 SpecialInfo = 0x80;
constexpr quint32 Connected = 0x100;
constexpr quint32 Proceeding = 0x200;
constexpr quint32 OnHold = 0x400;
constexpr quint32 Conferenced = 0x800;
constexpr quint32 OnHoldPendingConference = 0x1000;
constexpr quint32 OnHoldPendingTransfer = 0x2000;
constexpr quint32 Disconnected = 0x4000;
constexpr quint32 Unknown = 0x8000;
// On hold in any of its three forms.
constexpr quint32 HeldStates = OnHold | OnHoldPendingConference | OnHoldPendingTransfer;
} // namespace linecallstate

// Address states (LINEADDRESSSTATE); the forwarding list changed.
namespace lineaddressstate {
constexpr quint32 Forward = 0x40;
} // namespace lineaddressstate

// Forward modes (LINEFORWARDMODE); the simulated service forwards unconditionally.
namespace lineforwardmode {
constexpr quint32 Unconditional = 0x1;
} // namespace lineforwardmode

// A refused line command; its message is the German text shown to the user.
class EhbTapiError : public Error {
public:
    using Error::Error;
};

// The German text of a call state, as the call list shows it.
QString callStateText(quint32 state);

// One party of a call (caller, called or connected).
struct TapiParty {
    QString address; // the number
    QString name;
    bool addressAvail() const { return !address.isEmpty(); }
    bool nameAvail() const { return !name.isEmpty(); }
    bool operator==(const TapiParty&) const = default;
};

// One entry of an address's forwarding list.
struct ForwardEntry {
    quint32 forwardMode = lineforwardmode::Unconditional;
    QString callerAddress; // empty: every caller
    QString destAddress;
    bool operator==(const ForwardEntry&) const = default;
};

// Identifies a line for the lifetime of the provider; device positions shift when a line is
// removed, these ids do not.
using LineId = quint32;

// The data of a call at the moment of one event.
struct CallSnapshot {
    quint32 callId = 0; // the telephone system's call identifier
    quint32 handle = 0; // the provider's handle of this call on this line
    LineId line = 0;
    quint32 state = linecallstate::Idle;
    bool incoming = false;
    bool outgoing = false;
    TapiParty caller;
    TapiParty called;
    TapiParty connected;
    QDateTime connectTime;
    QDateTime endTime;
    quint32 conferenceHandle = 0; // 0 when the call is in no conference
    quint32 relatedCallId = 0;    // the other call of a transfer being set up, else 0
    QString digitsSent;           // tones and digits dialed into the connected call
};

// The events a provider reports for a call, in the order the telephone system sends them.
enum class CallEvent {
    Begin,
    NewCall,
    State,
    CallerId,
    CalledId,
    CallInfo,
    Connected,
    Disconnected,
    End,
    Deallocate,
    RedirectingId,
    RedirectionId,
};

} // namespace qvn

Q_DECLARE_METATYPE(qvn::CallSnapshot)
Q_DECLARE_METATYPE(qvn::CallEvent)

#pragma once

#include <QStringList>
#include <initializer_list>

namespace qvn {

class ThbTapiCall;

// The values a debug block of the TAPI link shows for a call, in the order asked for.
enum class TapiValue {
    CallID,
    Handle,
    CallerID,
    CalledID,
    CallerIDName,
    CalledIDName,
    ConnectTime,
    EndTime,
    ConnectedID,
    ConnectedIDName,
    Outgoing,
    Incoming
};

// The value lines of a block: label (" CallID: " ...) followed by the value; flags as 0 or 1,
// times in the short date-and-time form.
QStringList tapiDebugLines(const ThbTapiCall& call, std::initializer_list<TapiValue> values);

// The common block of most events: identifiers, both parties with names, direction.
inline constexpr std::initializer_list<TapiValue> TapiCallValues = {
    TapiValue::CallID,       TapiValue::Handle,       TapiValue::CallerID, TapiValue::CalledID,
    TapiValue::CallerIDName, TapiValue::CalledIDName, TapiValue::Outgoing, TapiValue::Incoming};

} // namespace qvn

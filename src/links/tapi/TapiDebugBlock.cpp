/*
 * Turns chosen values of a call into labelled text lines. tapiDebugLines walks the requested
 * values in order and has line() read and format each from the call. Nothing is kept between
 * calls, so the lines show the call as it is at that moment.
 */
#include "links/tapi/TapiDebugBlock.h"

#include "telephony/line/ThbTapiCall.h"

#include <QLocale>

namespace qvn {

namespace {
// Follows the system locale, so the text differs between machines. An invalid time gives an empty
// text and leaves the label alone.
QString timeText(const QDateTime& time) {
    return QLocale::system().toString(time, QLocale::ShortFormat);
}

QString flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

QString line(const ThbTapiCall& call, TapiValue value) {
    switch (value) {
    case TapiValue::CallID:
        return QStringLiteral(" CallID: ") +
               QString::number(call.callInfoDWORD(ThbTapiCall::CallIdInfoIndex));
    case TapiValue::Handle:
        return QStringLiteral(" Handle: ") + QString::number(call.handle());
    case TapiValue::CallerID:
        return QStringLiteral(" CallerID: ") + call.callerID().address;
    case TapiValue::CalledID:
        return QStringLiteral(" CalledID: ") + call.calledID().address;
    case TapiValue::CallerIDName:
        return QStringLiteral(" CallerIDName: ") + call.callerID().name;
    case TapiValue::CalledIDName:
        return QStringLiteral(" CalledIDName: ") + call.calledID().name;
    case TapiValue::ConnectTime:
        return QStringLiteral(" ConnectTime: ") + timeText(call.connectTime());
    case TapiValue::EndTime:
        return QStringLiteral(" EndTime: ") + timeText(call.endTime());
    case TapiValue::ConnectedID:
        return QStringLiteral(" ConnectedID: ") + call.connectedID().address;
    case TapiValue::ConnectedIDName:
        return QStringLiteral(" ConnectedIDName: ") + call.connectedID().name;
    case TapiValue::Outgoing:
        return QStringLiteral(" Outgoing: ") + flag(call.isOutgoing());
    case TapiValue::Incoming:
        return QStringLiteral(" Incomming: ") + flag(call.isIncoming());
    }
    // Reached only by a value that matches no case; tapiDebugLines would then add an empty line.
    return {};
}
} // namespace

QStringList tapiDebugLines(const ThbTapiCall& call, std::initializer_list<TapiValue> values) {
    QStringList lines;
    // One line per requested value: a value asked for twice appears twice.
    for (TapiValue value : values)
        lines << line(call, value);
    return lines;
}

} // namespace qvn

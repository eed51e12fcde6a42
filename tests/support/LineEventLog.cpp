/*
 * Turns the signals of a line into texts in the order they arrive. The constructor connects the
 * signals to lambdas that append to `events`, and forCall() later picks the entries of one call
 * out of those texts. deliverEvents() runs a provider's queued calls without an event loop, so
 * tests use it before they read the log.
 */
#include "LineEventLog.h"

#include "telephony/line/ThbTapiAddress.h"
#include "telephony/line/ThbTapiCall.h"

#include <QCoreApplication>

namespace qvn::test {

// The line becomes the parent and deletes the log with itself, so the log has to be created with
// new.
LineEventLog::LineEventLog(ThbTapiLine& line)
    : QObject(&line) {
    // Builds the handler for one signal. It keeps only the pointer to the name, so names must be
    // string literals.
    const auto record = [this](const char* name) {
        return [this, name](ThbTapiCall* call) {
            events.append(QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(call->callId()));
        };
    };
    connect(&line, &ThbTapiLine::callBegin, this, record("begin"));
    connect(&line, &ThbTapiLine::newCall, this, record("new"));
    connect(&line, &ThbTapiLine::callerID, this, record("callerid"));
    connect(&line, &ThbTapiLine::calledID, this, record("calledid"));
    connect(&line, &ThbTapiLine::callInfo, this, record("info"));
    connect(&line, &ThbTapiLine::connected, this, record("connected"));
    connect(&line, &ThbTapiLine::disconnected, this, record("disconnected"));
    connect(&line, &ThbTapiLine::callEnd, this, record("end"));
    connect(&line, &ThbTapiLine::callDeallocate, this, record("deallocate"));
    connect(&line, &ThbTapiLine::callState, this, [this](ThbTapiCall* call, quint32 state) {
        events.append(QStringLiteral("state %1 %2").arg(call->callId()).arg(callStateText(state)));
    });
    connect(&line, &ThbTapiLine::idle, this, [this] { events.append(QStringLiteral("idle")); });
    connect(&line, &ThbTapiLine::deviceClose, this,
            [this] { events.append(QStringLiteral("deviceclose")); });
    connect(&line, &ThbTapiLine::addressState, this,
            [this](ThbTapiAddress* address, quint32 state) {
                events.append(
                    QStringLiteral("address %1 0x%2").arg(address->address()).arg(state, 0, 16));
            });
}

QStringList LineEventLog::forCall(quint32 callId) const {
    QStringList mine;
    const QString id = QStringLiteral(" %1").arg(callId);
    for (const QString& event : events) {
        const int at = event.indexOf(QLatin1Char(' '));
        // Compares the whole second word, so call 3 does not match 31. For "state 3 Verbunden",
        // `at` is 5 and removing " 3" leaves "state Verbunden". Entries without a blank, such as
        // "idle", are skipped.
        if (at > 0 && event.mid(at).section(QLatin1Char(' '), 1, 1) == id.mid(1))
            mine.append(QString(event).remove(at, id.size()));
    }
    return mine;
}

void deliverEvents(QObject& provider) {
    // Queued signals and invocations are MetaCall events of their receiver; those waiting for
    // other objects stay queued.
    QCoreApplication::sendPostedEvents(&provider, QEvent::MetaCall);
}

} // namespace qvn::test

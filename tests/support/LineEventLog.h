#pragma once

#include "telephony/line/ThbTapiLine.h"

#include <QStringList>

namespace qvn::test {

// Records every signal of a line as short texts ("begin 3", "state 3 Verbunden", ...), so a
// test can compare the order of events in one assertion.
class LineEventLog : public QObject {
    Q_OBJECT

public:
    explicit LineEventLog(ThbTapiLine& line);

    QStringList events;
    // The events recorded for one call id, with the id left out.
    QStringList forCall(quint32 callId) const;
    void clear() { events.clear(); }
};

// Delivers every event the provider has queued so far.
void deliverEvents(QObject& provider);

} // namespace qvn::test

#pragma once

#include <QString>

namespace qvn {

// The call the controls act on, as the call window shows it: its state in words and how long
// it has been connected.
struct CallProgress {
    // "Verbunden", "Gehalten", ...; empty without a call.
    QString state;
    // Seconds connected so far; -1 while the call was never connected.
    int seconds = -1;

    bool isEmpty() const { return state.isEmpty(); }
    // The state followed by the running duration, e.g. "Gehalten 00:01:23".
    QString text() const;
};

} // namespace qvn

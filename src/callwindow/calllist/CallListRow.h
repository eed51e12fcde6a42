#pragma once

#include <QDateTime>
#include <QString>

namespace qvn {

// The values of the focused call-list row that the call list's commands work on. `valid` is
// false while no journal row has the focus (empty list, a group or footer row).
struct CallListRow {
    bool valid = false;
    QString Rufnummer;
    QString CallerID;
    QString CalledID;
    QString Zeitpunkt; // as shown: "dd.MM.yyyy hh:mm:ss"
    QDateTime ZeitpunktWert;
    QString Name;
    int KID = 0;
    // The journal row's key, so that the note can be written back.
    int CallID = 0;
    int Handle = 0;
    QString Notiz; // empty when the row has no note
};

} // namespace qvn

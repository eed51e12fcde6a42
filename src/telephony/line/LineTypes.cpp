/*
 * Translates a numeric call state into a fixed German text, using nothing but its argument.
 */
#include "telephony/line/LineTypes.h"

namespace qvn {

QString callStateText(quint32 state) {
    using namespace linecallstate;
    // The state is compared as a whole value, not bit by bit, so a number that equals none of the
    // listed constants reads "Unbekannt". The result is never empty, and a newly added state needs
    // its own case to get a text.
    switch (state) {
    case Idle:
        return QStringLiteral("Frei");
    case Offering:
        return QStringLiteral("Ankommend");
    case Accepted:
        return QStringLiteral("Angenommen");
    case DialTone:
        return QStringLiteral("Wählton");
    case Dialing:
        return QStringLiteral("Wählt");
    case RingBack:
        return QStringLiteral("Rufton");
    case Busy:
        return QStringLiteral("Besetzt");
    case SpecialInfo:
        return QStringLiteral("Sonderinfo");
    case Connected:
        return QStringLiteral("Verbunden");
    case Proceeding:
        return QStringLiteral("Verbindungsaufbau");
    case OnHold:
        return QStringLiteral("Gehalten");
    case Conferenced:
        return QStringLiteral("Konferenz");
    // Both pending forms keep the word for held and name the purpose in brackets, which sets them
    // apart from plain OnHold.
    case OnHoldPendingConference:
        return QStringLiteral("Gehalten (Konferenz)");
    case OnHoldPendingTransfer:
        return QStringLiteral("Gehalten (Übergabe)");
    case Disconnected:
        return QStringLiteral("Getrennt");
    default:
        return QStringLiteral("Unbekannt");
    }
}

} // namespace qvn

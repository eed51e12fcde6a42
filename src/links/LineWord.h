#pragma once

#include <QMetaType>
#include <QString>

namespace qvn {

// What a link reports of its line: a call begins (dialled or ringing), rings at the far end or
// here, is connected, is disconnected, is over.
enum class LineWord { Begin, Call, Connect, Disconnect, End };

// The word as the colleagues' "CallState" message and the journal carry it ("BEGIN", "CALL",
// "CONNECT", "DISCONNECT", "END").
QString lineWordText(LineWord word);

// What a link operation came to: done, failed after an error (already shown to the user), or
// not possible because the device is not there (not open, not registered, no server).
enum class LinkResult { Ok = 0, Failed = -1, Unavailable = -2 };

// The number a notice shows for a result ("[-1]").
inline int linkResultNumber(LinkResult result) {
    return static_cast<int>(result);
}

} // namespace qvn

Q_DECLARE_METATYPE(qvn::LineWord)

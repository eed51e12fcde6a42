/*
 * Turns a line word into its fixed upper-case text; End leaves the switch and shares the final
 * return with values outside the enum.
 */
#include "links/LineWord.h"

namespace qvn {

QString lineWordText(LineWord word) {
    switch (word) {
    case LineWord::Begin:
        return QStringLiteral("BEGIN");
    case LineWord::Call:
        return QStringLiteral("CALL");
    case LineWord::Connect:
        return QStringLiteral("CONNECT");
    case LineWord::Disconnect:
        return QStringLiteral("DISCONNECT");
    case LineWord::End:
        break;
    }
    return QStringLiteral("END");
}

} // namespace qvn

#pragma once

#include <QByteArray>
#include <QString>

namespace qvn {

// The administrator switch is stored as one of two marker texts, scrambled so that it is not
// edited by accident. Scrambled bytes are never below 32, and the two walks are inverse.
QByteArray scrambleMarker(const QByteArray& clear);
QByteArray unscrambleMarker(const QByteArray& scrambled);

namespace adminMarker {
inline constexpr char Required[] = "QVN-ADMIN-REQUIRED-1";
inline constexpr char NotRequired[] = "QVN-ADMIN-FREE-0001";
// The text stored in `EdiKey` for the switch.
QString encode(bool required);
// Reads a stored text: only the marker for "not required" clears the switch.
bool decodeRequired(const QString& stored);
} // namespace adminMarker

} // namespace qvn

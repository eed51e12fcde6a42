/*
 * Turns a yes/no switch into a scrambled text and back. Both directions share one XOR walk whose
 * key, after the first byte, follows from the previous clear byte and its position, so a text must
 * be read from its start. encode adds a carriage return, which decodeRequired trims off again.
 */
#include "app/AdminMarker.h"

namespace qvn {

namespace {
constexpr unsigned Seed = 23;
constexpr unsigned Modulus = 251;
constexpr unsigned Shift = 3; // 250 >> 3 = 31: the key stays below 32

// The key for the next byte: Q (81) at position 1 gives 81 % 251 = 81, and 81 >> 3 = 10.
unsigned nextKey(unsigned position, unsigned char clearByte) {
    return ((position * clearByte) % Modulus) >> Shift;
}

// One walk for both directions: `toClear` says which side of the XOR the key is computed from.
QByteArray walk(const QByteArray& in, bool toClear) {
    QByteArray out;
    out.reserve(in.size());
    unsigned key = Seed;
    unsigned position = 1;
    for (char c : in) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0)
            break;
        // A key below 32 leaves the upper three bits alone, so a byte from 32 up stays there and
        // takes the same branch on the way back.
        const auto converted = static_cast<unsigned char>(byte >= 32 ? byte ^ key : byte);
        out.append(static_cast<char>(converted));
        key = nextKey(position, toClear ? converted : byte);
        ++position;
    }
    return out;
}
} // namespace

QByteArray scrambleMarker(const QByteArray& clear) {
    return walk(clear, false);
}

QByteArray unscrambleMarker(const QByteArray& scrambled) {
    return walk(scrambled, true);
}

namespace adminMarker {

QString encode(bool required) {
    return QString::fromLatin1(scrambleMarker(required ? Required : NotRequired)) +
           QLatin1Char('\r');
}

bool decodeRequired(const QString& stored) {
    const QString clear =
        (QString::fromLatin1(unscrambleMarker(stored.toLatin1())) + QLatin1Char('\r')).trimmed();
    // An empty or damaged text is unequal too and reads as required.
    return clear != QLatin1String(NotRequired);
}

} // namespace adminMarker
} // namespace qvn

#pragma once

#include <QByteArray>
#include <QString>

namespace qvn {

// The STAP dial command: one UDP datagram that tells the telephone system to connect the
// own extension with a number. Pure encoding, no socket.
//
//   byte 0 = 4, byte 1 = 0, byte 2 = total length (n + 16), bytes 3..13 = 0, byte 14 = 2,
//   bytes 15..15+n-1 = the scrambled command text, byte 15+n = 13 (carriage return).
//
// The command text is "<command line> <extension> <digits of the number>", one byte per
// character (Latin-1).

// The largest command text the telephone system's buffer takes (300 bytes with its zero).
constexpr int StapMaxCommandBytes = 299;
// Header bytes before the command text plus the trailing carriage return.
constexpr int StapFrameBytes = 16;

// All characters of `text` other than "0" to "9" removed.
QString DigitsOnly(const QString& text);

// The plain command text: command line, blank, extension, blank, digits of the number.
QString StapCommandText(const QString& commandLine, const QString& extension,
                        const QString& number);

// Scrambles `buffer` in place, the form in which the telephone system reads the command:
// key starts at 16; each byte b >= 32 at position p (1-based) becomes b XOR key; then
// key := ((p * b) mod 255) >> 3 with the unscrambled b. Stops at the first zero byte.
void ScrambleCommand(QByteArray& buffer);

// The whole dial datagram for a plain command text. Throws qvn::Error when the text does not
// fit the telephone system's buffer or the one-byte length field.
QByteArray StapDialDatagram(const QString& commandText);

} // namespace qvn

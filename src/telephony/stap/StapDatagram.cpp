/*
 * Builds the dial datagram from a plain command text: the length is checked, the text scrambled,
 * then framed by header and carriage return. Each byte's key comes from the plain byte before it
 * and that byte's position.
 */
#include "telephony/stap/StapDatagram.h"

#include "base/Error.h"

namespace qvn {

namespace {
constexpr char HeaderLead = 4;
constexpr char HeaderCommandMark = 2;
constexpr int CommandOffset = 15;
constexpr int LengthByte = 2;
constexpr char CarriageReturn = 13;
// The length field is one unsigned byte.
constexpr int MaxDatagramBytes = 255;
} // namespace

QString DigitsOnly(const QString& text) {
    QString digits;
    for (QChar c : text) {
        // Only ASCII digits pass, so "+49 (30) 12" becomes "493012".
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    return digits;
}

QString StapCommandText(const QString& commandLine, const QString& extension,
                        const QString& number) {
    return commandLine + QLatin1Char(' ') + extension + QLatin1Char(' ') + DigitsOnly(number);
}

void ScrambleCommand(QByteArray& buffer) {
    unsigned key = 16;
    for (int i = 0; i < buffer.size(); ++i) {
        const auto plain = static_cast<unsigned char>(buffer[i]);
        if (plain == 0)
            break;
        // The key stays below 32, so a scrambled byte never drops into the control range. Smaller
        // bytes stay as they are but still feed the next key.
        if (plain >= 32)
            buffer[i] = static_cast<char>(plain ^ key);
        const unsigned position = static_cast<unsigned>(i) + 1;
        // For "AB", 65 XOR 16 gives 81 and the key becomes 65 >> 3 = 8; then 66 XOR 8 gives 74.
        key = ((position * plain) % 255) >> 3;
    }
}

QByteArray StapDialDatagram(const QString& commandText) {
    QByteArray command = commandText.toLatin1();
    const int total = static_cast<int>(command.size()) + StapFrameBytes;
    // The length byte is the tighter limit: 239 characters make 255 bytes and pass, 240 throw.
    if (command.size() > StapMaxCommandBytes || total > MaxDatagramBytes)
        throw Error(
            QStringLiteral("Der STAP-Befehl ist zu lang (%1 Zeichen).").arg(command.size()));
    ScrambleCommand(command);
    QByteArray datagram(CommandOffset, '\0');
    datagram[0] = HeaderLead;
    datagram[LengthByte] = static_cast<char>(total);
    datagram[CommandOffset - 1] = HeaderCommandMark;
    datagram.append(command);
    datagram.append(CarriageReturn);
    return datagram;
}

} // namespace qvn

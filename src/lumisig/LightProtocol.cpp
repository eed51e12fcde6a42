/*
 * Turns profile steps into the bytes a light receives. stepBytes() packs a step into eight bytes,
 * assembleBlock() joins the steps with a trailer and checksum, and writeBuffer() shifts the block
 * behind the report ID. The text helpers convert between editor text and numbers. Nothing is kept
 * between calls; the caller owns the trailer that assembleBlock() updates.
 */
#include "lumisig/LightProtocol.h"

#include <QStringList>
#include <bit>

namespace lumisig {

std::uint8_t channelPercent(int channel) {
    return static_cast<std::uint8_t>(channel * 100 / 255);
}

int leadingBinaryDigits(int value, int digits) {
    if (value <= 0)
        return 0;
    // Shifting out the surplus low bits keeps the number inside its bit field, but not in order:
    // with three digits 7 stays 7 while 8 becomes 4.
    const int width = std::bit_width(static_cast<unsigned>(value));
    return width > digits ? value >> (width - digits) : value;
}

int textNumber(const QString& text) {
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    return ok ? number : 0;
}

// The editor shows one decimal; whichever mark separates it, the digits read as tenths.
int timeTenths(const QString& text) {
    // Dropping the mark gives tenths only for text with exactly one decimal, as timeText() writes
    // it; a bare "2" gives 2 tenths.
    QString digits = text.trimmed();
    const int mark = digits.indexOf(QLatin1Char(','));
    if (mark >= 0)
        digits.remove(mark, 1);
    else if (const int point = digits.indexOf(QLatin1Char('.')); point >= 0)
        digits.remove(point, 1);
    return textNumber(digits);
}

QString timeText(double seconds) {
    return QString::number(seconds, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

double timeSeconds(const QString& stored) {
    QString text = stored.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    return ok ? seconds : 0.0;
}

StepBytes stepBytes(const StepSettings& step) {
    StepBytes b{};
    // Bit 4 says the step has a repeat count, the low three bits name the next step: repeats 2 and
    // next step 3 give 0x13.
    b[0] = static_cast<std::uint8_t>((step.repeats != 0 ? 0x10 : 0x00) |
                                     leadingBinaryDigits(step.nextStep, 3));
    b[1] = static_cast<std::uint8_t>(step.repeats & 0xFF);
    b[2] = channelPercent(step.colour & 0xFF);
    b[3] = channelPercent((step.colour >> 8) & 0xFF);
    b[4] = channelPercent((step.colour >> 16) & 0xFF);
    // One byte holds at most 255 tenths (25.5 s); 256 would wrap to 0.
    b[5] = static_cast<std::uint8_t>(step.onTenths & 0xFF);
    b[6] = static_cast<std::uint8_t>(step.offTenths & 0xFF);
    // Ring tone 3 at volume 5 gives 0x80 | 0x18 | 0x05 = 0x9D.
    b[7] = static_cast<std::uint8_t>((step.ringTone > 0 ? 0x80 : 0x00) |
                                     leadingBinaryDigits(step.ringTone, 4) << 3 |
                                     leadingBinaryDigits(step.volume, 3));
    return b;
}

std::uint16_t checksum(const Block& block) {
    unsigned sum = 0;
    for (int i = 0; i < 62; ++i)
        sum += block[i];
    return static_cast<std::uint16_t>(sum);
}

Block assembleBlock(const std::array<StepBytes, StepCount>& steps, Trailer& trailer) {
    Block block{};
    for (int s = 0; s < StepCount; ++s)
        for (int i = 0; i < 8; ++i)
            block[s * 8 + i] = steps[s][i];
    // Trailer and checksum together replace all eight bytes of step 7, whatever steps[7] holds.
    // The sum covers the trailer bytes, so it has to be taken after they are in place.
    for (int i = 0; i < 6; ++i)
        block[56 + i] = trailer[i];
    const std::uint16_t sum = checksum(block);
    block[62] = trailer[6] = static_cast<std::uint8_t>(sum >> 8);
    block[63] = trailer[7] = static_cast<std::uint8_t>(sum & 0xFF);
    return block;
}

Block keepAliveBlock() {
    Block block{};
    block[0] = 0x8F;
    const std::uint8_t tail[] = {0x06, 0x04, 0x55, 0xFF, 0xFF, 0xFF};
    for (int i = 0; i < 6; ++i)
        block[56 + i] = tail[i];
    // The bytes add up to 1003 = 0x03EB, so the block ends in 03 EB.
    const std::uint16_t sum = checksum(block);
    block[62] = static_cast<std::uint8_t>(sum >> 8);
    block[63] = static_cast<std::uint8_t>(sum & 0xFF);
    return block;
}

std::array<std::uint8_t, WriteBufferBytes> writeBuffer(const Block& block) {
    std::array<std::uint8_t, WriteBufferBytes> buffer{};
    for (int i = 0; i < BlockBytes; ++i)
        buffer[i + 1] = block[i];
    return buffer;
}

Trailer initialTrailer() {
    return {0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00};
}

Trailer builtTrailer() {
    return {0x00, 0x1E, 0x01, 0xFF, 0xFF, 0xFF, 0x00, 0x00};
}

QString hexText(const std::array<std::uint8_t, 8>& bytes) {
    QStringList parts;
    for (const std::uint8_t b : bytes)
        parts << QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(QLatin1Char(' '));
}

} // namespace lumisig

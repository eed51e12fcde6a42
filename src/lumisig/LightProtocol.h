#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace lumisig {

// One step of a light program as the light reads it (8 bytes), and the 64-byte blocks the
// light takes as its output report.
using StepBytes = std::array<std::uint8_t, 8>;
using Block = std::array<std::uint8_t, 64>;
using Trailer = std::array<std::uint8_t, 8>;

constexpr int StepCount = 8;   // steps 0 to 7 of the step buffer
constexpr int EditedSteps = 7; // steps 0 to 6 come from a profile; step 7 stays dark
constexpr int BlockBytes = 64;
constexpr int WriteBufferBytes = 65; // report ID 0x00 and the block

// What one step is made of, as the profile editor holds it.
struct StepSettings {
    int nextStep = 0;
    int repeats = 0;
    // Colour value with red in the low byte, green in the second, blue in the third.
    std::uint32_t colour = 0;
    int onTenths = 0;
    int offTenths = 0;
    int ringTone = 0;
    int volume = 0;
};

StepBytes stepBytes(const StepSettings& step);

// A colour channel (0 to 255) as the light's percentage (0 to 100).
std::uint8_t channelPercent(int channel);
// `value` written with at most `digits` binary digits: a longer number gives its leading
// digits (8 = 1000 with three digits gives 100 = 4); negative numbers give 0.
int leadingBinaryDigits(int value, int digits);
// An editor number; text that is not a number counts as 0.
int textNumber(const QString& text);
// A time text of the editor in tenths of a second: "1,5" and "1.5" give 15, "25,5" 255;
// text that is not a number gives 0.
int timeTenths(const QString& text);
// A time in seconds as the editor shows it: one decimal with a decimal comma ("0,5").
QString timeText(double seconds);
// A stored time text in seconds ("0,5" and "0.5" give 0.5; unreadable text 0).
double timeSeconds(const QString& stored);

// Sum of bytes 0 to 61, high byte first.
std::uint16_t checksum(const Block& block);
// Steps 0 to 6, the first six trailer bytes over bytes 56 to 61 and the checksum; the
// checksum is also kept in trailer bytes 6 and 7.
Block assembleBlock(const std::array<StepBytes, StepCount>& steps, Trailer& trailer);
// The fixed block that keeps a playing light alive.
Block keepAliveBlock();
// Report ID 0x00 followed by the block.
std::array<std::uint8_t, WriteBufferBytes> writeBuffer(const Block& block);

// The trailer before any step was built, and after.
Trailer initialTrailer();
Trailer builtTrailer();

// "%02X %02X ..." of eight bytes.
QString hexText(const std::array<std::uint8_t, 8>& bytes);

} // namespace lumisig

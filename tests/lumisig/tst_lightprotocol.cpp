// The bytes the light is sent: steps, trailer, checksum, keep-alive and write buffer; the time
// texts under any locale; the report lengths of a descriptor; the preview's reading of steps.
#include "lumisig/LightBuffer.h"
#include "lumisig/LightProtocol.h"
#include "lumisig/LightSequence.h"
#include "lumisig/ReportLengths.h"

#include <QTest>

using namespace lumisig;

namespace {
// Gives `count` bytes from index `from` as two-digit upper-case hex joined by blanks; `from +
// count` must stay within the block's 64 bytes.
QString hexOf(const Block& block, int from, int count) {
    QStringList parts;
    for (int i = from; i < from + count; ++i)
        parts << QStringLiteral("%1").arg(block[i], 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(QLatin1Char(' '));
}

// The fields run next step, repeats, colour, on, off, ring tone, volume. Colour has red in the low
// byte, so 0x00FFFF is yellow. Next step 1 leads on to redBlink(), and that one's 0 leads back
// here, which the preview test relies on.
StepSettings yellowBlink() {
    return {1, 3, 0x00FFFF, 5, 5, 2, 1};
}
StepSettings redBlink() {
    return {0, 5, 0x0000FF, 2, 2, 4, 1};
}
} // namespace

class TstLightProtocol : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stepBytes_data();
    void stepBytes();
    void timeTexts_data();
    void timeTexts();
    void timeTextsDoNotDependOnTheLocale();
    void blockOfAllZeroStepsAndTheChecksum();
    void trailerTurnsToTheBuiltOneAtTheFirstStep();
    void keepAliveBlockIsFixed();
    void writeBufferStartsWithReportIdZero();
    void reportLengthsOfADescriptor_data();
    void reportLengthsOfADescriptor();
    void previewPlaysStepsAsTheirRepeatsSay();
};

// Each row sets only the fields its name speaks of and leaves the others 0, so a wrong byte points
// at one rule. Byte 0 holds the next step and the repeat bit, byte 1 the repeats, bytes 2 to 4
// red, green and blue, bytes 5 and 6 the on and off times, byte 7 the sound.
void TstLightProtocol::stepBytes_data() {
    QTest::addColumn<int>("next");
    QTest::addColumn<int>("repeats");
    QTest::addColumn<uint>("colour");
    QTest::addColumn<int>("on");
    QTest::addColumn<int>("off");
    QTest::addColumn<int>("ringTone");
    QTest::addColumn<int>("volume");
    QTest::addColumn<QString>("bytes");
    QTest::newRow("pure red is the low byte")
        << 0 << 0 << 0x0000FFu << 0 << 0 << 0 << 0 << "00 00 64 00 00 00 00 00";
    QTest::newRow("yellow") << 0 << 0 << 0x00FFFFu << 0 << 0 << 0 << 0 << "00 00 64 64 00 00 00 00";
    // Colour parts are scaled from 0..255 to 0..100: 255 gives 100 (0x64) and 128 gives 50 (0x32).
    QTest::newRow("blue, 128 gives 50")
        << 0 << 0 << 0x80FF00u << 0 << 0 << 0 << 0 << "00 00 00 64 32 00 00 00";
    QTest::newRow("repeat 0 leaves bit 4 clear")
        << 3 << 0 << 0u << 0 << 0 << 0 << 0 << "03 00 00 00 00 00 00 00";
    QTest::newRow("repeat sets bit 4")
        << 3 << 2 << 0u << 0 << 0 << 0 << 0 << "13 02 00 00 00 00 00 00";
    // Too large a number is cut to its leading binary digits, not its low ones: 8 is 1000, its
    // first three digits 100 are 4, and the repeat bit 0x10 makes 0x14.
    QTest::newRow("next step 8 gives its leading digits")
        << 8 << 1 << 0u << 0 << 0 << 0 << 0 << "14 01 00 00 00 00 00 00";
    // Repeats and times keep their low eight bits instead: 300 - 256 = 44, which is 0x2C.
    QTest::newRow("repeat count low 8 bits")
        << 0 << 300 << 0u << 0 << 0 << 0 << 0 << "10 2C 00 00 00 00 00 00";
    QTest::newRow("times 5 and 255, 300 sends 44")
        << 0 << 0 << 0u << 300 << 255 << 0 << 0 << "00 00 00 00 00 2C FF 00";
    // Without a ring tone bit 7 stays clear, and the volume stands alone in the low three bits.
    QTest::newRow("ring tone 0, volume 5")
        << 0 << 0 << 0u << 0 << 0 << 0 << 5 << "00 00 00 00 00 00 00 05";
    // A ring tone sets bit 7 and sits above the volume: 0x80 + 3 * 8 + 7 = 0x9F.
    QTest::newRow("ring tone 3, volume 7")
        << 0 << 0 << 0u << 0 << 0 << 3 << 7 << "00 00 00 00 00 00 00 9F";
    // Ring tone 16 is 10000, cut to four digits 1000 = 8; volume 9 is 1001, cut to three digits
    // 100 = 4. Together 0x80 + 8 * 8 + 4 = 0xC4.
    QTest::newRow("ring tone 16 and volume 9 give leading digits")
        << 0 << 0 << 0u << 0 << 0 << 16 << 9 << "00 00 00 00 00 00 00 C4";
    QTest::newRow("negative numbers give 0")
        << -1 << 0 << 0u << 0 << 0 << -3 << -2 << "00 00 00 00 00 00 00 00";
}

void TstLightProtocol::stepBytes() {
    QFETCH(int, next);
    QFETCH(int, repeats);
    QFETCH(uint, colour);
    QFETCH(int, on);
    QFETCH(int, off);
    QFETCH(int, ringTone);
    QFETCH(int, volume);
    QFETCH(QString, bytes);
    // The namespace must be written out: inside the class the plain name finds this test slot, not
    // the function under test.
    QCOMPARE(hexText(lumisig::stepBytes({next, repeats, colour, on, off, ringTone, volume})),
             bytes);
}

void TstLightProtocol::timeTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("tenths");
    QTest::newRow("0,5") << "0,5" << 5;
    QTest::newRow("1,5") << "1,5" << 15;
    QTest::newRow("0,2") << "0,2" << 2;
    QTest::newRow("25,5") << "25,5" << 255;
    // A time text may exceed what one byte holds; 300 tenths are kept here and only cut to 44 when
    // the step bytes are built.
    QTest::newRow("30,0") << "30,0" << 300;
    QTest::newRow("decimal point") << "1.5" << 15;
    // Text that cannot be read counts as no time and raises no error.
    QTest::newRow("not a number") << "schnell" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TstLightProtocol::timeTexts() {
    QFETCH(QString, text);
    QFETCH(int, tenths);
    QCOMPARE(timeTenths(text), tenths);
}

// The editor shows one decimal with a comma, and stored texts of either mark read alike, on
// a German, an English or a C locale.
void TstLightProtocol::timeTextsDoNotDependOnTheLocale() {
    // The default locale is switched for the whole process, so code that leaned on it would give
    // "1.5" on the English and C rounds.
    for (const QLocale& locale :
         {QLocale(QLocale::German), QLocale(QLocale::English), QLocale::c()}) {
        QLocale::setDefault(locale);
        QCOMPARE(timeText(1.5), QStringLiteral("1,5"));
        QCOMPARE(timeText(1.0), QStringLiteral("1,0"));
        // The way there and back: "1" is read as 1.0, shown as "1,0" and read again as 10 tenths.
        QCOMPARE(timeTenths(timeText(timeSeconds(QStringLiteral("1")))), 10);
        QCOMPARE(timeSeconds(QStringLiteral("0,5")), 0.5);
        QCOMPARE(timeSeconds(QStringLiteral("0.5")), 0.5);
        QCOMPARE(timeSeconds(QStringLiteral("x")), 0.0);
    }
    // The tests that follow get the system's locale back.
    QLocale::setDefault(QLocale::system());
}

void TstLightProtocol::blockOfAllZeroStepsAndTheChecksum() {
    std::array<StepBytes, StepCount> steps{};
    Trailer trailer = builtTrailer();
    const Block block = assembleBlock(steps, trailer);
    // The sum of the bytes before the checksum: 0x1E + 0x01 + 3 * 0xFF = 30 + 1 + 765 = 796 =
    // 0x031C. The block already carries its checksum here, so the last two bytes must stay out of
    // the sum.
    QCOMPARE(checksum(block), quint16(0x031C));
    QCOMPARE(hexOf(block, 56, 8), QStringLiteral("00 1E 01 FF FF FF 03 1C"));
    // The caller's trailer carries the same checksum as the block, high byte first.
    QCOMPARE(hexText(trailer), QStringLiteral("00 1E 01 FF FF FF 03 1C"));
    QCOMPARE(hexOf(block, 0, 56), QStringList(56, QStringLiteral("00")).join(QLatin1Char(' ')));
}

void TstLightProtocol::trailerTurnsToTheBuiltOneAtTheFirstStep() {
    LightBuffer buffer;
    // Before any step is built the trailer has zeros where the built one has 1E 01, and its sum is
    // 3 * 255 = 765 = 0x02FD.
    QCOMPARE(hexText(buffer.trailer()), QStringLiteral("00 00 00 FF FF FF 02 FD"));
    buffer.rebuildStep(0, yellowBlink());
    buffer.rebuildStep(1, redBlink());
    QCOMPARE(hexText(buffer.step(0)), QStringLiteral("11 03 64 64 00 05 05 91"));
    QCOMPARE(hexText(buffer.step(1)), QStringLiteral("10 05 64 00 00 02 02 A1"));
    // 375 + 286 + 796
    QCOMPARE(hexText(buffer.trailer()), QStringLiteral("00 1E 01 FF FF FF 05 B1"));
    // Steps lie one after the other, eight bytes each, so step 1 starts at byte 8.
    QCOMPARE(hexOf(buffer.block(), 0, 16),
             QStringLiteral("11 03 64 64 00 05 05 91 10 05 64 00 00 02 02 A1"));
    QCOMPARE(hexOf(buffer.block(), 56, 8), QStringLiteral("00 1E 01 FF FF FF 05 B1"));
}

// The checksum rule holds here too: 0x8F + 0x06 + 0x04 + 0x55 + 3 * 0xFF = 143 + 95 + 765 = 1003 =
// 0x03EB.
void TstLightProtocol::keepAliveBlockIsFixed() {
    const Block block = keepAliveBlock();
    QCOMPARE(block[0], quint8(0x8F));
    QCOMPARE(hexOf(block, 1, 55), QStringList(55, QStringLiteral("00")).join(QLatin1Char(' ')));
    QCOMPARE(hexOf(block, 56, 8), QStringLiteral("06 04 55 FF FF FF 03 EB"));
}

// The report ID comes first and moves the block up by one: block byte 0 is at index 1, and the low
// checksum byte, block byte 63, at index 64.
void TstLightProtocol::writeBufferStartsWithReportIdZero() {
    const Block block = keepAliveBlock();
    const auto buffer = writeBuffer(block);
    QCOMPARE(int(buffer.size()), 65);
    QCOMPARE(buffer[0], quint8(0x00));
    QCOMPARE(buffer[1], quint8(0x8F));
    QCOMPARE(buffer[64], quint8(0xEB));
}

// Expected lengths are in bytes and include one for the report ID, even where the descriptor
// numbers no reports: 64 data bytes give 65. A kind of report that does not occur gives 0, not 1.
void TstLightProtocol::reportLengthsOfADescriptor_data() {
    QTest::addColumn<QByteArray>("descriptor");
    QTest::addColumn<int>("input");
    QTest::addColumn<int>("output");
    QTest::addColumn<int>("feature");
    // Vendor page, 64 bytes in and out, no report IDs (as the light).
    QTest::newRow("64 bytes each way")
        << QByteArray::fromHex("0600ff0901a10115002600ff75089540090181029540090191 02c0") << 65
        << 65 << 0;
    // A keyboard: 8 input bytes, 1 output byte of LEDs (5 bits + 3 padding).
    QTest::newRow("keyboard") << QByteArray::fromHex(
                                     "05010906a101050719e029e7150025017501950881029501750881"
                                     "019505750105081901290591029501750391 0195067508150025"
                                     "6505071900296581 00c0")
                              << 9 << 2 << 0;
    // Two numbered reports: the longest counts, plus the ID byte; push and pop keep sizes.
    QTest::newRow("numbered reports, push and pop")
        << QByteArray::fromHex("0600ff0901a101850175089510810285027508a4952081 02b4"
                               "9504b1 02c0")
        << 33 << 0 << 5;
    // Without a descriptor no ID byte is added either.
    QTest::newRow("empty") << QByteArray() << 0 << 0 << 0;
}

void TstLightProtocol::reportLengthsOfADescriptor() {
    QFETCH(QByteArray, descriptor);
    QFETCH(int, input);
    QFETCH(int, output);
    QFETCH(int, feature);
    const ReportLengths lengths = reportLengths(descriptor);
    QCOMPARE(lengths.input, input);
    QCOMPARE(lengths.output, output);
    QCOMPARE(lengths.feature, feature);
}

// Yellow on and off three times, then red five times, then yellow again; a dark program
// without times gives nothing to draw.
void TstLightProtocol::previewPlaysStepsAsTheirRepeatsSay() {
    std::array<StepSettings, EditedSteps> steps{};
    steps[0] = yellowBlink();
    steps[1] = redBlink();
    // Phases alternate between lit and dark. Three yellow and five red repeats fill 2 * 8 = 16 of
    // them, so index 16 is the first phase after red has jumped back to step 0; hence at least 17
    // are asked for.
    const QList<LightPhase> phases = lightSequence(steps, 60);
    QVERIFY(phases.size() >= 17);
    const QColor yellow(255, 255, 0), red(255, 0, 0);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(phases[2 * i].colour, yellow);
        QCOMPARE(phases[2 * i].tenths, 5);
        // An invalid colour stands for the dark part of a blink.
        QVERIFY(!phases[2 * i + 1].colour.isValid());
    }
    for (int i = 3; i < 8; ++i) {
        QCOMPARE(phases[2 * i].colour, red);
        QCOMPARE(phases[2 * i].tenths, 2);
    }
    QCOMPARE(phases[16].colour, yellow);
    QVERIFY(lightSequence(std::array<StepSettings, EditedSteps>{}, 100).isEmpty());
}

QTEST_GUILESS_MAIN(TstLightProtocol)
#include "tst_lightprotocol.moc"

/*
 * Checks the STAP dial datagram from the command text through its scrambling to the framed result.
 * StapCommandText builds the text, ScrambleCommand alters a buffer in place, and StapDialDatagram
 * turns plain command text into the complete frame. One test runs the whole chain against fixed
 * bytes; the others take single steps with their edge cases.
 */
#include "base/Error.h"
#include "telephony/stap/StapDatagram.h"

#include <QTest>

using namespace qvn;

class TstStapDatagram : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dialing205FromExtension109GivesTheKnownBytes();
    void commandText_data();
    void commandText();
    void scrambleKeepsLengthAndPrintableBytes_data();
    void scrambleKeepsLengthAndPrintableBytes();
    void scrambleLeavesControlBytesAndStopsAtZero();
    void lengthByteFollowsCommandLength();
    void commandsTooLongForTheLengthByteAreRefused();
};

void TstStapDatagram::dialing205FromExtension109GivesTheKnownBytes() {
    // Three leading bytes, eleven zeros, 02, eleven scrambled characters and 0D make 27, the 1B in
    // the third byte. The first character is XORed with 16, so C (43) becomes 53; each later key
    // is ((index * previous plain byte) mod 255) >> 3, so R gets 67 >> 3 = 8 and 52 becomes 5A.
    const QByteArray expected = QByteArray::fromHex("04001B"
                                                    "0000000000000000000000"
                                                    "02"
                                                    "535A2733212E3D32322829"
                                                    "0D");
    const QByteArray datagram = StapDialDatagram(StapCommandText("CR3", "109", "205"));
    QCOMPARE(datagram.size(), 27);
    QCOMPARE(datagram.toHex(' '), expected.toHex(' '));
}

void TstStapDatagram::commandText_data() {
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("initial settings") << "CR3"
                                      << "205"
                                      << "CR3 109 205";
    // Only digits survive: 49, 2234, 55 and 7 join to 492234557.
    QTest::newRow("letters and signs dropped") << "CR3"
                                               << "+49 (2234) 55-AB 7"
                                               << "CR3 109 492234557";
    QTest::newRow("empty command line starts with a blank") << ""
                                                            << "205"
                                                            << " 109 205";
    QTest::newRow("number without digits") << "CR3"
                                           << "abc"
                                           << "CR3 109 ";
}

void TstStapDatagram::commandText() {
    QFETCH(QString, commandLine);
    QFETCH(QString, number);
    QFETCH(QString, text);
    QCOMPARE(StapCommandText(commandLine, "109", number), text);
}

void TstStapDatagram::scrambleKeepsLengthAndPrintableBytes_data() {
    QTest::addColumn<QByteArray>("plain");
    QTest::newRow("example") << QByteArray("CR3 109 205");
    QTest::newRow("long digits") << QByteArray("CR3 109 0049221987654321098765");
    QTest::newRow("high bytes") << QByteArray("\xfc\xe4\xf6 ~~~ 999");
}

void TstStapDatagram::scrambleKeepsLengthAndPrintableBytes() {
    QFETCH(QByteArray, plain);
    QByteArray scrambled = plain;
    ScrambleCommand(scrambled);
    QCOMPARE(scrambled.size(), plain.size());
    QVERIFY(scrambled != plain);
    // Keys are at most 31 and flip only the low five bits, so a byte from 32 up cannot drop into
    // the control range. The unsigned cast keeps bytes such as FC from counting as negative.
    for (char c : scrambled)
        QVERIFY2(static_cast<unsigned char>(c) >= 32, scrambled.toHex(' ').constData());
}

void TstStapDatagram::scrambleLeavesControlBytesAndStopsAtZero() {
    // The explicit size of 6 keeps the embedded zero and the letters behind it.
    QByteArray buffer("A\tB\0CD", 6);
    ScrambleCommand(buffer);
    QCOMPARE(buffer[0], char('A' ^ 16));
    QCOMPARE(buffer[1], '\t');
    // The key after the tab is ((2 * 9) mod 255) >> 3 = 2.
    QCOMPARE(buffer[2], char('B' ^ 2));
    QCOMPARE(buffer.mid(3), QByteArray("\0CD", 3));
}

void TstStapDatagram::lengthByteFollowsCommandLength() {
    // 8 + 200 characters plus 16 frame bytes give 224, above 127, hence the unsigned cast below.
    const QString command = StapCommandText("CR3", "109", QString(200, QLatin1Char('7')));
    const QByteArray datagram = StapDialDatagram(command);
    QCOMPARE(datagram.size(), command.size() + StapFrameBytes);
    QCOMPARE(static_cast<unsigned char>(datagram[2]), datagram.size());
    QCOMPARE(datagram.back(), '\r');
}

void TstStapDatagram::commandsTooLongForTheLengthByteAreRefused() {
    // 240 + 16 = 256 no longer fits one byte; 239 + 16 = 255 just does.
    QVERIFY_THROWS_EXCEPTION(Error, StapDialDatagram(QString(240, QLatin1Char('1'))));
    QCOMPARE(StapDialDatagram(QString(239, QLatin1Char('1'))).size(), 255);
}

QTEST_GUILESS_MAIN(TstStapDatagram)
#include "tst_stapdatagram.moc"

/*
 * Tests the STAP link over real UDP on the loopback address: a socket in the telephone system's
 * place picks up what TFLinkStap sends, and the tests compare those bytes with the expected
 * command. Messages to the user are read back from a recording prompter, debug lines from the
 * debug window's memo, and journal rows from a data module made anew for each test. Prompter and
 * settings outlive a single test, so init resets them. Long timers are shortened and restarted by
 * hand, so a test can wait for them to run out.
 */
#include "DataModuleFixture.h"
#include "JournalRows.h"
#include "LinkSettingsValues.h"
#include "ScriptedPrompter.h"

#include "base/NumberTranslator.h"
#include "links/JournalNumber.h"
#include "links/LinkDebugWindow.h"
#include "links/stap/TFLinkStap.h"
#include "telephony/stap/StapDatagram.h"

#include <QAction>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

using namespace qvn;
using namespace qvn::test;

namespace {
// The telephone system's side: the STAP port on 127.0.0.1. The link sends from the same port
// number (bound to every address), so both share it; the more specific binding receives.
struct TelephoneSystem {
    QUdpSocket socket;
    // With port 0 the system picks a free port, which port() then returns as text, the form
    // DialNumber and the settings take.
    explicit TelephoneSystem(quint16 port = 0) {
        socket.bind(QHostAddress::LocalHost, port, QUdpSocket::ShareAddress);
    }
    QString port() const { return QString::number(socket.localPort()); }
    QList<QByteArray> received() {
        QList<QByteArray> all;
        // Waits up to 2 s for the first datagram, then only 50 ms for each further one, so an
        // unwanted second datagram is still caught. When nothing arrives the list is empty after
        // the full 2 s, which is what a test for "nothing sent" costs.
        while (socket.waitForReadyRead(all.isEmpty() ? 2000 : 50)) {
            while (socket.hasPendingDatagrams())
                all << socket.receiveDatagram().data();
        }
        return all;
    }
};
// A port nobody uses right now.
QString freePort() {
    // The probe closes on return and gives the port back, so the number is free but not reserved.
    // The link can bind it later because nothing here holds it any more.
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return QString::number(probe.localPort());
}
} // namespace

// QtTest runs the slots in the order declared, with init before each test and before each row of a
// _data table.
class TstLinkStap : public QObject {
    Q_OBJECT
    std::unique_ptr<DataModuleFixture> data;
    ScriptedPrompter prompter;
    // Handed to each link and also changed by tests, some of them after the link exists.
    LinkSettingsValues settings;

    // The SQL expression gives one string per journal row, so an empty list means that no row was
    // written.
    QStringList journal(const QString& expr) { return journalRows(data->dm, expr); }

private Q_SLOTS:
    void init();
    void dialing205PutsTheKnownDatagramOnTheWireAndJournalsIt();
    void callActionDialsTheFieldAndJournalsWithoutOutsideLineDigit();
    void callActionWithEmptyFieldSaysSo();
    void failedDialShowsTheErrorAndWritesNothing_data();
    void failedDialShowsTheErrorAndWritesNothing();
    void featureCodeIsRefusedNotCutToItsDigits();
    void debugLinesShowCommandAndNumberAsPassed();
    void openPortReceivesAndLogsDatagrams();
    void journalNumber_data();
    void journalNumber();
    void lineStateIsBeginUntilTheSetUpTimeIsOver();
};

// Clearing the prompter keeps messages of one test out of the counts of the next, and the new data
// module starts with an empty journal. The whole stap group is set again because a test may have
// put its own port there, and debugging is switched off because two tests turn it on.
void TstLinkStap::init() {
    prompter.clear();
    data = std::make_unique<DataModuleFixture>();
    QVERIFY(data->open());
    settings.stap = {QStringLiteral("127.0.0.1"), freePort(), QStringLiteral("CR3"),
                     QStringLiteral("109")};
    settings.setDebugging(LinkKind::Stap, false);
}

void TstLinkStap::dialing205PutsTheKnownDatagramOnTheWireAndJournalsIt() {
    TelephoneSystem pbx;
    TFLinkStap link(settings, &data->dm);
    QCOMPARE(link.DialNumber("205", "127.0.0.1", "109", "CR3", pbx.port()), LinkResult::Ok);
    // These are 27 bytes: 15 before the command, 11 for the scrambled "CR3 109 205", and one after
    // it. The tests below cut the command out at the same offset.
    const QByteArray expected = QByteArray::fromHex("04001B"
                                                    "0000000000000000000000"
                                                    "02"
                                                    "535A2733212E3D32322829"
                                                    "0D");
    QCOMPARE(pbx.received(), QList<QByteArray>{expected});
    QVERIFY(!link.isDeviceActive());
    // In SQL a NULL operand makes the whole concatenation NULL, so a row without a name needs the
    // ifnull to stay readable.
    QCOMPARE(journal("CallID || '|' || Handle || '|' || Richtung || '|' || CalledID || '|' || "
                     "CallerID || '|' || ifnull(Name, '')"),
             QStringList{"0|0|geh|205|109|"});
    QCOMPARE(prompter.texts(), QStringList());
}

// The dial field is translated: with outside-line digit "0" from 5 digits on, "0221 1234567"
// goes out as 002211234567 but is journaled as the number without that digit.
void TstLinkStap::callActionDialsTheFieldAndJournalsWithoutOutsideLineDigit() {
    TelephoneSystem pbx;
    settings.stap.port = pbx.port();
    TFLinkStap link(settings, &data->dm);
    QLineEdit field;
    link.setDialField(&field);
    QAction* call = link.action("CallAction");
    // The action follows the field: disabled while it is empty, enabled as soon as it holds text.
    QVERIFY(!call->isEnabled());
    field.setText("0221 1234567");
    QVERIFY(call->isEnabled());
    QSignalSpy shown(&link, &TFLinkStap::displayShown);
    QSignalSpy cleared(&link, &TFLinkStap::displayCleared);
    QSignalSpy dialed(&link, &TFLinkStap::dialedFromCallWindow);
    call->trigger();

    const QList<QByteArray> sent = pbx.received();
    QCOMPARE(sent.size(), 1);
    // The frame is 16 bytes, 15 before the command and one after it. With the 20 characters of
    // "CR3 109 002211234567" the datagram has 36 bytes.
    QByteArray command = sent.first().mid(15, sent.first().size() - 16);
    QCOMPARE(sent.first().size(), 16 + QByteArray("CR3 109 002211234567").size());
    QByteArray plain("CR3 109 002211234567");
    // Scrambling works in place, so the plain text is built first and turned into what must be on
    // the wire.
    ScrambleCommand(plain);
    QCOMPARE(command, plain);
    QCOMPARE(journal("CalledID"), QStringList{"02211234567"});
    QVERIFY(field.text().isEmpty());
    QCOMPARE(link.MemoDisplayStap->toPlainText(), QString("rufe: 002211234567"));
    QCOMPARE(shown.size(), 1);
    QCOMPARE(dialed.size(), 1);

    // Shortened only after the dial and started again, so the display returns to its idle text
    // within the test.
    link.TimClearDisplayStap->setInterval(10);
    link.TimClearDisplayStap->start();
    QTRY_COMPARE(cleared.size(), 1);
    QCOMPARE(link.MemoDisplayStap->toPlainText(), TFLinkStap::displayIdleText());
}

void TstLinkStap::callActionWithEmptyFieldSaysSo() {
    TFLinkStap link(settings, &data->dm);
    QLineEdit field;
    link.setDialField(&field);
    QSignalSpy dialed(&link, &TFLinkStap::dialedFromCallWindow);
    // The signal is emitted directly because trigger() does nothing on a disabled action, and the
    // action is disabled while the field is empty.
    Q_EMIT link.action("CallAction")->triggered();
    QCOMPARE(prompter.texts(), QStringList{"Keine wählbare Nummer gefunden!"});
    QCOMPARE(prompter.shown.first().caption, QString("Info"));
    // The signal comes even though nothing was dialed. The name "abc" below does not raise it, so
    // the count stays at 1.
    QCOMPARE(dialed.size(), 1);

    // A text without digits (a name) translates to nothing: nothing is sent or reset, and the
    // user is told that only numbers are dialed.
    prompter.clear();
    field.setText("abc");
    link.action("CallAction")->trigger();
    QCOMPARE(prompter.texts().size(), 1);
    QVERIFY2(prompter.texts().first().contains("keine Rufnummer"),
             qPrintable(prompter.texts().first()));
    QCOMPARE(field.text(), QString("abc"));
    QCOMPARE(dialed.size(), 1);
    QVERIFY(journal("CalledID").isEmpty());
}

void TstLinkStap::failedDialShowsTheErrorAndWritesNothing_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("command");
    QTest::newRow("port not a number") << "127.0.0.1"
                                       << "25x6"
                                       << "CR3";
    // A UDP port has 16 bits, so 65535 is the highest number and 70000 must be refused rather than
    // wrapped to 4464.
    QTest::newRow("port out of range") << "127.0.0.1"
                                       << "70000"
                                       << "CR3";
    QTest::newRow("no host") << ""
                             << "2556"
                             << "CR3";
    QTest::newRow("command longer than the buffer") << "127.0.0.1"
                                                    << "2556" << QString(300, 'C');
}

// Each row must end the same way: one error shown, the device left inactive and no journal row.
void TstLinkStap::failedDialShowsTheErrorAndWritesNothing() {
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, command);
    TFLinkStap link(settings, &data->dm);
    QCOMPARE(link.DialNumber("205", host, "109", command, port), LinkResult::Failed);
    QCOMPARE(prompter.exceptions().size(), 1);
    QVERIFY(!link.isDeviceActive());
    QVERIFY(journal("CalledID").isEmpty());
}

// A speed-dial key such as **21# would reach the telephone system as "21".
void TstLinkStap::featureCodeIsRefusedNotCutToItsDigits() {
    TelephoneSystem pbx;
    TFLinkStap link(settings, &data->dm);
    for (const QString number : {"0**21#", "*8"}) {
        // Cleared per number, so that the count of one below holds for each of them and not for
        // their sum.
        prompter.clear();
        QCOMPARE(link.DialNumber(number, "127.0.0.1", "109", "CR3", pbx.port()),
                 LinkResult::Failed);
        QCOMPARE(prompter.exceptions().size(), 1);
        QVERIFY2(prompter.exceptions().first().contains(number), qPrintable(number));
    }
    // Asked once after both numbers: a datagram from either would still be waiting in the socket.
    QVERIFY(pbx.received().isEmpty());
    QVERIFY(journal("CalledID").isEmpty());
}

void TstLinkStap::debugLinesShowCommandAndNumberAsPassed() {
    TelephoneSystem pbx;
    // Without a data module dialing still succeeds; there is just no journal to write to.
    TFLinkStap link(settings, nullptr);
    LinkDebugWindow log(link);
    QCOMPARE(link.DialNumber("2a0b5", "127.0.0.1", "109", "", pbx.port()), LinkResult::Ok);
    QVERIFY(log.memo()->toPlainText().isEmpty()); // no lines while the box is unchecked
    // This also empties the socket, so the next received() returns the second dial's datagram and
    // not this one.
    QCOMPARE(pbx.received().size(), 1);

    // Takes effect on the link that already exists, so the link looks at the setting when it dials
    // and not only when it is built.
    settings.setDebugging(LinkKind::Stap, true);
    QCOMPARE(link.DialNumber("2a0b5", "127.0.0.1", "109", "", pbx.port()), LinkResult::Ok);
    // The command has the digits only (and starts with a blank: empty command line).
    QByteArray plain(" 109 205");
    ScrambleCommand(plain);
    QCOMPARE(pbx.received().value(0).mid(15, plain.size()), plain);
    const QStringList lines = log.memo()->toPlainText().split('\n');
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines[0].endsWith(" ReadyToSend"), qPrintable(lines[0]));
    QVERIFY2(lines[1].endsWith(":  109 205"), qPrintable(lines[1]));
    // The log shows the number as passed, 2a0b5, while the command line above it has the digits
    // 205 that were sent.
    QVERIFY2(lines[2].endsWith(": Verbinde 109 mit 2a0b5"), qPrintable(lines[2]));
}

void TstLinkStap::openPortReceivesAndLogsDatagrams() {
    TFLinkStap link(settings, nullptr);
    LinkDebugWindow log(link);
    settings.setDebugging(LinkKind::Stap, true);
    QSignalSpy state(&link, &TFLinkStap::deviceStateChanged);
    QCOMPARE(link.ActivateDevice(), LinkResult::Ok);
    QVERIFY(link.isDeviceActive());
    QCOMPARE(state.size(), 1);

    QUdpSocket pbx;
    // Bound to a port of its own, different from the link's, so the log can be checked for the
    // sender's port.
    QVERIFY(pbx.bind(QHostAddress::LocalHost, 0));
    pbx.writeDatagram("OK 205", QHostAddress::LocalHost, settings.stap.port.toUShort());
    QTRY_VERIFY(log.memo()->toPlainText().contains(" Empfangen: OK 205"));
    QVERIFY(log.memo()->toPlainText().endsWith("- von Adresse: 127.0.0.1\n- von Port: " +
                                               QString::number(pbx.localPort())));

    QCOMPARE(link.DeactivateDevice(), LinkResult::Ok);
    QVERIFY(!link.isDeviceActive());
    QCOMPARE(state.size(), 2);
}

void TstLinkStap::journalNumber_data() {
    QTest::addColumn<QString>("dialled");
    QTest::addColumn<QString>("digit");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("journaled");
    QTest::newRow("outside-line digit removed") << "002211234567"
                                                << "0"
                                                << "5"
                                                << "02211234567";
    QTest::newRow("short number kept") << "205"
                                       << "0"
                                       << "5"
                                       << "205";
    // Taking the 0 away would leave 815, three digits, and with a count of 4 the translation adds
    // no digit to so short a number. The 0 therefore belongs to the number. In the row below,
    // 9912345 leaves 12345, which reaches the count of 5, so 99 goes.
    QTest::newRow("short number starting with the digit kept") << "0815"
                                                               << "0"
                                                               << "4"
                                                               << "0815";
    QTest::newRow("longer outside-line prefix") << "9912345"
                                                << "99"
                                                << "5"
                                                << "12345";
    // The count must be read as a whole number: without its 0 the number has 11 digits, just
    // enough for a count of 11.
    QTest::newRow("two-digit count") << "012345678901"
                                     << "0"
                                     << "11"
                                     << "12345678901";
    QTest::newRow("no outside-line digit") << "12345"
                                           << ""
                                           << "5"
                                           << "12345";
}

void TstLinkStap::journalNumber() {
    QFETCH(QString, dialled);
    QFETCH(QString, digit);
    QFETCH(QString, count);
    QFETCH(QString, journaled);
    DialingRules rules;
    rules.outsideLineDigit = digit;
    rules.digitCount = count;
    QCOMPARE(JournalNumber(dialled, rules), journaled);
    // Whatever the translation makes of a number, the journal gets its storage form back.
    QCOMPARE(JournalNumber(translateNumber(journaled, rules), rules), journaled);
}

// The telephone system tells nothing of the call: a sent dial is "BEGIN" for the set-up
// time, then "END"; a dial that could not be sent changes no state.
void TstLinkStap::lineStateIsBeginUntilTheSetUpTimeIsOver() {
    TelephoneSystem pbx;
    TFLinkStap link(settings, &data->dm);
    QSignalSpy states(&link, &DeviceLink::lineState);
    // The failure is provoked first, so that the count of 0 shows it sent no state. Its error
    // message is then dropped.
    QCOMPARE(link.DialNumber("", "127.0.0.1", "109", "CR3", "0"), LinkResult::Failed);
    prompter.clear();
    QCOMPARE(states.size(), 0);
    QCOMPARE(link.DialNumber("205", "127.0.0.1", "109", "CR3", pbx.port()), LinkResult::Ok);
    QCOMPARE(states.size(), 1);
    QCOMPARE(states.first(), (QList<QVariant>{QVariant::fromValue(LineWord::Begin), "205"}));
    // The real set-up time is checked here, before it is cut to 10 ms so that the test need not
    // wait it out.
    QCOMPARE(link.TimSetUpOver->interval(), TFLinkStap::SetUpMs);
    link.TimSetUpOver->setInterval(10);
    link.TimSetUpOver->start();
    QTRY_COMPARE(states.size(), 2);
    // The end is reported with "0" in place of the number that came with the begin.
    QCOMPARE(states.last(), (QList<QVariant>{QVariant::fromValue(LineWord::End), "0"}));
}

// The .moc include has to follow because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(TstLinkStap)
#include "tst_linkstap.moc"

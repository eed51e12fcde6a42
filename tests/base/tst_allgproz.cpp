/*
 * Checks two helpers of TAllgProz with tables of input and expected result: the conversion of
 * seconds to an hours, minutes and seconds text, and the splitting of a text at a separator. The
 * splitting tests create a ScriptedPrompter, which records messages, so they also check whether an
 * error was shown.
 */
#include "base/AllgProz.h"

#include "ScriptedPrompter.h"

#include <QTest>
#include <limits>

using namespace qvn;

class TstAllgProz : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void secondsToHMS_data();
    void secondsToHMS();
    void splitText_data();
    void splitText();
    void splitTextOfEmptyTextShowsRangeError();
};

void TstAllgProz::secondsToHMS_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("hms");
    QTest::newRow("zero") << qint64(0) << "00:00:00";
    QTest::newRow("59 s") << qint64(59) << "00:00:59";
    QTest::newRow("one minute") << qint64(60) << "00:01:00";
    QTest::newRow("3723 s") << qint64(3723) << "01:02:03";
    QTest::newRow("one hour") << qint64(3600) << "01:00:00";
    QTest::newRow("ten hours") << qint64(36000) << "10:00:00";
    // Hours have at least two digits and no upper limit: 360000 / 3600 = 100.
    QTest::newRow("hundred hours") << qint64(360000) << "100:00:00";
    // The cast makes the product 64 bits wide; 3600000061 does not fit a signed 32-bit integer.
    // The extra 61 s give 01:01.
    QTest::newRow("beyond 32 bit") << qint64(3600) * 1000000 + 61 << "1000000:01:01";
    QTest::newRow("minus five seconds") << qint64(-5) << "-00:00:05";
    QTest::newRow("minus 3723 s") << qint64(-3723) << "-01:02:03";
    // This value has no positive counterpart in qint64, so simply negating it would overflow.
    // 2562047788015215 hours leave 1808 s, which is 30:08.
    QTest::newRow("smallest value")
        << std::numeric_limits<qint64>::min() << "-2562047788015215:30:08";
}

void TstAllgProz::secondsToHMS() {
    QFETCH(qint64, seconds);
    QFETCH(QString, hms);
    QCOMPARE(TAllgProz::SecondsToHMS(seconds), hms);
}

void TstAllgProz::splitText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("three parts") << "a;b;c" << QStringList{"a", "b", "c"};
    // A separator ends a part, so nothing follows the last one. By the same rule ";" is one empty
    // part, not two.
    QTest::newRow("trailing separator") << "a;b;" << QStringList{"a", "b"};
    QTest::newRow("no separator") << "abc" << QStringList{"abc"};
    QTest::newRow("empty middle part") << "a;;b" << QStringList{"a", "", "b"};
    QTest::newRow("separator alone") << ";" << QStringList{""};
    QTest::newRow("leading separator") << ";a" << QStringList{"", "a"};
    QTest::newRow("colleague message") << "CallState;Meier, Eva - 120;CALL"
                                       << QStringList{"CallState", "Meier, Eva - 120", "CALL"};
}

void TstAllgProz::splitText() {
    QFETCH(QString, text);
    QFETCH(QStringList, parts);
    test::ScriptedPrompter prompter;
    QStringList got;
    QCOMPARE(TAllgProz::SplitText(text, QLatin1Char(';'), got), int(parts.size()));
    QCOMPARE(got, parts);
    QVERIFY(prompter.shown.isEmpty());
}

void TstAllgProz::splitTextOfEmptyTextShowsRangeError() {
    test::ScriptedPrompter prompter;
    // The old entry shows that the list is emptied even when the call fails with -1.
    QStringList got{QStringLiteral("old")};
    QCOMPARE(TAllgProz::SplitText(QString(), QLatin1Char(';'), got), -1);
    QVERIFY(got.isEmpty());
    QCOMPARE(prompter.exceptions(), QStringList{QStringLiteral("Fehler bei Bereichsprüfung")});
}

QTEST_GUILESS_MAIN(TstAllgProz)
#include "tst_allgproz.moc"

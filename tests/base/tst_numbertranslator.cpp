/*
 * Turns written telephone numbers into two forms and compares them: the form to dial, which
 * TNumbr_translator may give a leading 0, and the form to store, which normalizeNumber returns
 * without it. The rows of one table run through translation() with the rules in the row, so they
 * need no installed settings. A digit count that is no number is tested apart, because it stops
 * only the dial form. The last test installs a settings object, changes it between two
 * translations and takes it out again at the end.
 */
#include "base/Error.h"
#include "base/NumberTranslator.h"

#include <QTest>

using namespace qvn;

// The table carries the rules in a QVariant, so addColumn and QFETCH need this metatype; the macro
// has to stand at global scope.
Q_DECLARE_METATYPE(qvn::DialingRules)

class TstNumberTranslator : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void translation_data();
    void translation();
    void digitCountNotAnInteger();
    void installedSettingsAreReadAtEachTranslation();
};

namespace {
// The expected values rest on these defaults: country 49, area 2234, national prefix 0, and a
// leading 0 for dialing from five characters on.
DialingRules initialRules() {
    return {};
}

DialingRules withBaseNumber(const QString& base) {
    DialingRules rules;
    rules.baseNumber = base;
    return rules;
}

DialingRules withDigitCount(const QString& count) {
    DialingRules rules;
    rules.digitCount = count;
    return rules;
}

DialingRules withoutNationalOwnPrefix() {
    DialingRules rules;
    rules.prefixNational.clear();
    rules.areaCode.clear();
    rules.baseNumber = QStringLiteral("9876");
    return rules;
}
} // namespace

void TstNumberTranslator::translation_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<DialingRules>("rules");
    QTest::addColumn<QString>("dial");
    QTest::addColumn<QString>("storage");

    // The worked examples.
    QTest::newRow("own area, international form")
        << "+49 (0) 2234 567-89" << initialRules() << "056789"
        << "56789";
    QTest::newRow("other area") << "0221 / 123 45 67" << initialRules() << "002211234567"
                                << "02211234567";
    QTest::newRow("short extension") << "23" << initialRules() << "23"
                                     << "23";
    QTest::newRow("own base number stripped")
        << "+49 2234 9876-120" << withBaseNumber("9876") << "120"
        << "120";
    QTest::newRow("foreign country") << "+41 44 123 45 67" << initialRules() << "00041441234567"
                                     << "0041441234567";
    QTest::newRow("no digits") << "Hallo Welt" << initialRules() << ""
                               << "";
    // 00492234 5678 becomes 02234 5678, and 5678 without the own area; four digits are too few for
    // the leading 0.
    QTest::newRow("tel uri, short") << "tel:+4922345678" << initialRules() << "5678"
                                    << "5678";
    // Edge cases.
    QTest::newRow("(0) without plus keeps its zero")
        << "0049 (0)2234" << initialRules() << "0002234"
        << "002234";
    // The first 0049 becomes 0 wherever it stands: 123 0049 4455 gives 123 0 4455.
    QTest::newRow("international own prefix in the middle")
        << "12300494455" << initialRules() << "012304455"
        << "12304455";
    QTest::newRow("only the first international own prefix")
        << "004912300490" << initialRules() << "0012300490"
        << "012300490";
    // The own area goes first and leaves 5598761; then 9876 is cut out of the middle, and 551 is
    // too short for the leading 0.
    QTest::newRow("base number removed where it first occurs")
        << "02234 55 9876 1" << withBaseNumber("9876") << "551"
        << "551";
    // An empty own prefix fits every number, so 9876 is cut out of 0221987612 although 0221 would
    // otherwise be another area.
    QTest::newRow("empty national own prefix: every number is local")
        << "0221 9876 12" << withoutNationalOwnPrefix() << "0022112"
        << "022112";
    QTest::newRow("digit count 0 prefixes even an empty result")
        << "kein Text" << withDigitCount("0") << "0"
        << "";
    QTest::newRow("empty input") << "" << initialRules() << ""
                                 << "";
    // "*" and "#" are keys of the telephone: a service code keeps them where they stand
    QTest::newRow("service code before a number")
        << "*31# 0221 123" << initialRules() << "0*31#0221123"
        << "*31#0221123";
    // The own area is removed only at the start: behind #31# the 0049 still becomes 0, but 02234
    // stays.
    QTest::newRow("service code with the own area")
        << "#31#+49 2234 567" << initialRules() << "0#31#02234567"
        << "#31#02234567";
}

void TstNumberTranslator::translation() {
    QFETCH(QString, text);
    QFETCH(DialingRules, rules);
    QFETCH(QString, dial);
    QFETCH(QString, storage);

    QCOMPARE(TNumbr_translator(text, rules).dial, dial);
    QCOMPARE(normalizeNumber(text, rules), storage);
}

// Null, a word and a digit followed by a letter: the whole string has to convert, or the
// constructor throws with the string quoted in its message.
void TstNumberTranslator::digitCountNotAnInteger() {
    for (const QString& bad : {QString(), QStringLiteral("fünf"), QStringLiteral("5a")}) {
        DialingRules rules;
        rules.digitCount = bad;
        try {
            TNumbr_translator t(QStringLiteral("0221 123"), rules);
            QFAIL("no conversion error");
        } catch (const Error& e) {
            QCOMPARE(e.message(), QStringLiteral("'%1' ist kein gültiger Integerwert").arg(bad));
        }
        // The storage form never needs the digit count.
        QCOMPARE(normalizeNumber(QStringLiteral("0221 123"), rules), QStringLiteral("0221123"));
    }
}

void TstNumberTranslator::installedSettingsAreReadAtEachTranslation() {
    class Live : public DialingSettings {
    public:
        DialingRules rules;
        DialingRules dialingRules() const override { return rules; }
    } live;
    setDialingSettings(&live);
    QCOMPARE(TNumbr_translator(QStringLiteral("02234 56789")).dial, QStringLiteral("056789"));
    // With 221 as the own area 02234 is foreign, so it stays and the leading 0 comes before it.
    live.rules.areaCode = QStringLiteral("221");
    QCOMPARE(TNumbr_translator(QStringLiteral("02234 56789")).dial, QStringLiteral("0022345678"
                                                                                   "9"));
    // The installed pointer leads to a local object, so it is taken back before that object goes
    // out of scope.
    setDialingSettings(nullptr);
}

QTEST_GUILESS_MAIN(TstNumberTranslator)
#include "tst_numbertranslator.moc"

/*
 * Reduces the text of a number to the form that is stored and, from there, to the form that is
 * dialed. translateNumber() builds on normalizeNumber(), and TNumbr_translator runs it at
 * construction, with rules passed in or fetched from the installed settings source. That source is
 * one pointer shared by the whole process.
 */
#include "base/NumberTranslator.h"

#include "base/Error.h"

#include <QRegularExpression>

namespace qvn {

namespace {
class InitialDialingSettings : public DialingSettings {
public:
    DialingRules dialingRules() const override { return {}; }
};

const DialingSettings* installedSettings = nullptr;

// Replaces the first occurrence of `what` in `text`; an empty pattern changes nothing.
void replaceFirst(QString& text, const QString& what, const QString& with) {
    if (what.isEmpty())
        return;
    const qsizetype at = text.indexOf(what);
    if (at >= 0)
        text.replace(at, what.size(), with);
}
} // namespace

const DialingSettings& dialingSettings() {
    static const InitialDialingSettings initial;
    return installedSettings ? *installedSettings : initial;
}

void setDialingSettings(const DialingSettings* settings) {
    // Only the pointer is kept: the object has to outlive its use here, and null brings the
    // initial rules back.
    installedSettings = settings;
}

QString normalizeNumber(const QString& text, const DialingRules& rules) {
    if (text.isEmpty())
        return {};
    QString number = text;
    static const QRegularExpression plus(QStringLiteral("([+])"));
    // "(0)" has to be resolved before the parentheses are stripped below: after a country code the
    // zero is dropped, otherwise it is dialed and stays.
    if (number.contains(plus)) {
        number.replace(QLatin1Char('+'), QStringLiteral("00"));
        number.remove(QStringLiteral("(0)"));
    } else {
        number.replace(QStringLiteral("(0)"), QStringLiteral("0"));
    }
    // "*" and "#" are keys of the telephone and digits of service codes such as *31#
    static const QRegularExpression nonDigit(QStringLiteral("([^0-9*#])"));
    number.remove(nonDigit);

    // With the initial rules, "+49 (0)2234 567" has become 00492234567 here, turns into 02234567,
    // and is returned as 567 once the own area code is cut off.
    replaceFirst(number, rules.prefixInternational + rules.countryCode, QStringLiteral("0"));

    const QString nationalOwn = rules.prefixNational + rules.areaCode;
    const QString head = number.left(nationalOwn.size());
    if (head != nationalOwn)
        return number;
    QString rest = number.mid(nationalOwn.size());
    replaceFirst(rest, rules.baseNumber, QString());
    return rest;
}

QString translateNumber(const QString& text, const DialingRules& rules) {
    QString number = normalizeNumber(text, rules);
    // The count is inclusive: with 5, 12345 becomes 012345, while 1234 stays as it is. The count
    // is converted on every call, so a bad one throws even for an empty number.
    if (number.size() >= toInteger(rules.digitCount))
        number.prepend(rules.outsideLineDigit);
    return number;
}

int toInteger(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw Error(QStringLiteral("'%1' ist kein gültiger Integerwert").arg(text));
    return value;
}

TNumbr_translator::TNumbr_translator(const QString& text)
    : TNumbr_translator(text, dialingSettings().dialingRules()) {}

TNumbr_translator::TNumbr_translator(const QString& text, const DialingRules& rules)
    : dial(translateNumber(text, rules)) {}

} // namespace qvn

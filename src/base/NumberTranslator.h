#pragma once

#include <QString>

namespace qvn {

// The workstation's place in the numbering plan, as the dialing settings hold it.
struct DialingRules {
    QString countryCode = QStringLiteral("49");
    QString prefixInternational = QStringLiteral("00");
    QString prefixNational = QStringLiteral("0");
    QString areaCode = QStringLiteral("2234");
    QString baseNumber;
    QString outsideLineDigit = QStringLiteral("0");
    QString digitCount = QStringLiteral("5"); // as typed; must be an integer when dialing
};

// Source of the dialing rules; the settings window reads its live controls at every call.
class DialingSettings {
public:
    virtual ~DialingSettings() = default;
    virtual DialingRules dialingRules() const = 0;
};

// The settings every translation uses; the initial rules until the controller installs itself.
const DialingSettings& dialingSettings();
void setDialingSettings(const DialingSettings* settings);

// Storage form: digits, "*" and "#" only, own country and area code and own base number stripped,
// never an outside-line digit.
QString normalizeNumber(const QString& text, const DialingRules& rules);
// Dial form: the storage form with the outside-line digit prefixed from the configured digit
// count on. Throws qvn::Error when the digit count is not an integer.
QString translateNumber(const QString& text, const DialingRules& rules);

// The dial-form translation as a value: construction translates, `dial` holds the result.
class TNumbr_translator {
public:
    explicit TNumbr_translator(const QString& text);
    TNumbr_translator(const QString& text, const DialingRules& rules);
    QString dial;
};

} // namespace qvn

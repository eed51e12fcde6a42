#pragma once

#include <QString>

namespace qvn {

// The number a telephone URI names, for the dial path before the translation: `tel:`
// (RFC 3966), `callto:`, `sip:` and `sips:` (RFC 3261), the scheme in any case. Parameters
// (";ext=", ";phone-context=", ";isub=", ";transport=", ...), headers, the password and the
// host and port of a SIP URI are dropped, percent-encoding is decoded and the visual separators
// "-" and "." and blanks removed; "+", digits, "*", "#" and parentheses stay for the
// translation ("#" begins no fragment: tel:*31#0221 names *31#0221). A SIP URI without a user
// part names a host, not a number, and gives an empty text. Any other text comes back
// unchanged.
QString dialUriNumber(const QString& text);

// Why a text handed over to dial (a link clicked in another program, or a second start's
// arguments) is refused, or an empty text when it may be dialed: longer than
// `MaxDialTextLength` characters, holding control or invisible formatting characters (in a
// link also percent-encoded ones, which dialing decodes), or a link of another scheme than
// tel:, callto:, sip: and sips:.
QString dialTextProblem(const QString& text);
constexpr int MaxDialTextLength = 256;

} // namespace qvn

#pragma once

#include <QString>

namespace qvn::ldapfilter {

// The search text as a filter value: "*", "(", ")", "\" and NUL escaped (RFC 4515), so the
// text can only ever be a value and never widen or change the filter.
QString escapeValue(const QString& text);
// The connection's filter with every ":SearchString" replaced by the escaped text; an empty
// text stands for the filter itself (as a value, so a filter without the placeholder is sent
// as it is).
QString searchFilter(const QString& filter, const QString& text);

} // namespace qvn::ldapfilter

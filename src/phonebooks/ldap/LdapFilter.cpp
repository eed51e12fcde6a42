/*
 * Puts the user's search text into the connection's filter, escaped by libldap before it replaces
 * the placeholder.
 */
#include "phonebooks/ldap/LdapFilter.h"

#include <ldap.h>

namespace qvn::ldapfilter {

QString escapeValue(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    berval in{ber_len_t(utf8.size()), const_cast<char*>(utf8.constData())};
    berval out{0, nullptr};
    if (ldap_bv2escaped_filter_value(&in, &out) != 0)
        throw std::bad_alloc();
    const QString escaped = QString::fromUtf8(out.bv_val, qsizetype(out.bv_len));
    ber_memfree(out.bv_val);
    return escaped;
}

QString searchFilter(const QString& filter, const QString& text) {
    QString result = filter;
    // With the filter "(sn=:SearchString*)" the text "a(b" gives "(sn=a\28b*)"; the filter's own
    // "*" stays a wildcard.
    return result.replace(QStringLiteral(":SearchString"),
                          escapeValue(text.isEmpty() ? filter : text));
}

} // namespace qvn::ldapfilter

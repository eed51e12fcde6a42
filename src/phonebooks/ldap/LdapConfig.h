#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

struct ldap;

namespace qvn {

// The connection's configuration string ("Settings"), entries "Name=Value" separated by ";" or
// line breaks, names in any case. Only these are known, each mapped to the option libldap
// has for it; none names a file or a program:
// - CodePage: 65001 (UTF-8, the default) or 28591 (ISO 8859-1), the encoding of filter, base
//   and the values read (an LDAP v3 server speaks UTF-8 only);
// - DEREF: never, searching, finding or always (aliases followed);
// - TLS_CIPHER_SUITE: the TLS library's list of allowed ciphers;
// - TLS_PROTOCOL_MIN: 1.0, 1.1, 1.2 or 1.3, the oldest TLS version accepted;
// - SASL_SECPROPS: the SASL security properties ("minssf=56,noplain").
// Any other name or value throws LdapError naming it, so no setting is silently ignored.
struct LdapConfig {
    bool latin1 = false;
    std::optional<int> deref;
    QByteArray cipherSuite;
    std::optional<int> protocolMin;
    QByteArray saslSecProps;

    static LdapConfig parse(const QString& settings);
    // The options before the connection is made (TLS ones before its context is made).
    void apply(::ldap* ld) const;

    QByteArray encode(const QString& text) const;
    QString decode(const char* data, qsizetype size) const;
};

} // namespace qvn

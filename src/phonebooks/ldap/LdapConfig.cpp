/*
 * Turns the free-text settings of a connection into typed options and puts them on an LDAP handle.
 * Parsing needs no handle and stops at the first entry it cannot accept, so a bad setting is
 * reported before any connection exists. Applying passes on only what was set and leaves the
 * library's defaults otherwise. The chosen code page is not a library option: it steers how text
 * is converted on its way to and from the directory.
 */
#include "phonebooks/ldap/LdapConfig.h"

#include "phonebooks/ldap/LdapClient.h"

#include <QRegularExpression>
#include <QStringList>
#include <ldap.h>

namespace qvn {

namespace {

// Never returns, which is why derefOf and protocolOf can end with it instead of a return value.
[[noreturn]] void refuse(const QString& why) {
    throw LdapError(LDAP_PARAM_ERROR, QStringLiteral("LDAP-Einstellung (Settings): ") + why);
}

// Case is ignored, so "Always" and "ALWAYS" both work; the message quotes the text as it was
// entered.
int derefOf(const QString& value) {
    const QString v = value.toLower();
    if (v == u"never")
        return LDAP_DEREF_NEVER;
    if (v == u"searching")
        return LDAP_DEREF_SEARCHING;
    if (v == u"finding")
        return LDAP_DEREF_FINDING;
    if (v == u"always")
        return LDAP_DEREF_ALWAYS;
    refuse(
        QStringLiteral("DEREF kennt \"%1\" nicht (never, searching, finding, always)").arg(value));
}

int protocolOf(const QString& value) {
    if (value == u"1.0")
        return LDAP_OPT_X_TLS_PROTOCOL_TLS1_0;
    if (value == u"1.1")
        return LDAP_OPT_X_TLS_PROTOCOL_TLS1_1;
    if (value == u"1.2")
        return LDAP_OPT_X_TLS_PROTOCOL_TLS1_2;
    if (value == u"1.3")
        return LDAP_OPT_X_TLS_PROTOCOL_TLS1_3;
    refuse(QStringLiteral("TLS_PROTOCOL_MIN kennt \"%1\" nicht (1.0, 1.1, 1.2, 1.3)").arg(value));
}

// What `value` must point to depends on the option: an int for DEREF and the protocol, the
// characters themselves for the cipher suite and the SASL properties.
void set(::ldap* ld, int option, const void* value, const char* name) {
    if (ldap_set_option(ld, option, value) != LDAP_OPT_SUCCESS)
        refuse(QStringLiteral("%1 wurde von der LDAP-Bibliothek nicht angenommen")
                   .arg(QLatin1String(name)));
}

} // namespace

// "CodePage=28591; DEREF=Always" gives latin1 = true and LDAP_DEREF_ALWAYS. Names are matched
// without regard to case, empty entries are skipped, and of a repeated name the last one counts.
LdapConfig LdapConfig::parse(const QString& settings) {
    LdapConfig config;
    static const QRegularExpression separators(QStringLiteral("[;\\r\\n]"));
    for (const QString& raw : settings.split(separators, Qt::SkipEmptyParts)) {
        const QString entry = raw.trimmed();
        if (entry.isEmpty())
            continue;
        // Only the first equals sign separates, so "SASL_SECPROPS=minssf=56" keeps "minssf=56" as
        // its value. A position of -1 means there is none, 0 that the name is missing; both are
        // refused.
        const qsizetype eq = entry.indexOf(u'=');
        if (eq <= 0)
            refuse(QStringLiteral("\"%1\" ist kein Eintrag Name=Wert").arg(entry));
        const QString name = entry.left(eq).trimmed().toUpper();
        const QString value = entry.mid(eq + 1).trimmed();
        if (name == u"CODEPAGE") {
            if (value != u"65001" && value != u"28591")
                refuse(
                    QStringLiteral("CodePage %1 wird nicht unterstützt (65001, 28591)").arg(value));
            config.latin1 = value == u"28591";
        } else if (name == u"DEREF") {
            config.deref = derefOf(value);
        } else if (name == u"TLS_CIPHER_SUITE") {
            config.cipherSuite = value.toUtf8();
        } else if (name == u"TLS_PROTOCOL_MIN") {
            config.protocolMin = protocolOf(value);
        } else if (name == u"SASL_SECPROPS") {
            config.saslSecProps = value.toUtf8();
        } else {
            refuse(QStringLiteral("\"%1\" ist unbekannt (bekannt: CodePage, DEREF, "
                                  "TLS_CIPHER_SUITE, TLS_PROTOCOL_MIN, SASL_SECPROPS)")
                       .arg(entry.left(eq).trimmed()));
        }
    }
    return config;
}

// Has to run before the TLS handshake and the bind, which use these options.
void LdapConfig::apply(::ldap* ld) const {
    // Tests whether a value was given, not what it is: "never" is the number 0 and is still passed
    // on.
    if (deref)
        set(ld, LDAP_OPT_DEREF, &*deref, "DEREF");
    if (!cipherSuite.isEmpty())
        set(ld, LDAP_OPT_X_TLS_CIPHER_SUITE, cipherSuite.constData(), "TLS_CIPHER_SUITE");
    if (protocolMin)
        set(ld, LDAP_OPT_X_TLS_PROTOCOL_MIN, &*protocolMin, "TLS_PROTOCOL_MIN");
    if (!saslSecProps.isEmpty())
        set(ld, LDAP_OPT_X_SASL_SECPROPS, saslSecProps.constData(), "SASL_SECPROPS");
}

// Used for the search base and the filter. Under Latin-1, characters outside that set cannot be
// represented and are lost.
QByteArray LdapConfig::encode(const QString& text) const {
    return latin1 ? text.toLatin1() : text.toUtf8();
}

QString LdapConfig::decode(const char* data, qsizetype size) const {
    return latin1 ? QString::fromLatin1(data, size) : QString::fromUtf8(data, size);
}

} // namespace qvn

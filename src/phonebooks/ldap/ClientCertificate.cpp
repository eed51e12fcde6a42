/*
 * Reads a PEM text holding certificates and private keys, pairs them up, and picks the certificate
 * to present as a client. pemStoreCertificates() decrypts the keys and matches each to a
 * certificate by the key id GnuTLS computes from the public key, which is equal for both halves of
 * a pair. Its list goes to clientCertificate(), which selects by subject text. Unreadable keys and
 * failed searches for a named subject are reported as LdapError.
 */
#include "phonebooks/ldap/ClientCertificate.h"

#include "phonebooks/ldap/LdapClient.h"

#include <QRegularExpression>
#include <gnutls/x509.h>
#include <ldap.h>
#include <memory>

namespace qvn {

namespace {

// The key id GnuTLS gives the public key of a certificate or of a private key.
QByteArray certificateKeyId(const QSslCertificate& c) {
    gnutls_x509_crt_t crt = nullptr;
    if (gnutls_x509_crt_init(&crt) < 0)
        return {};
    const QByteArray der = c.toDer();
    const gnutls_datum_t data{reinterpret_cast<unsigned char*>(const_cast<char*>(der.data())),
                              unsigned(der.size())};
    QByteArray id(64, '\0');
    // Passed in as the buffer's capacity and returned as the id's real length: if GnuTLS writes 20
    // bytes, the 64-byte buffer is cut to 20. A failure gives an empty id, which the pairing
    // skips.
    size_t size = size_t(id.size());
    const bool ok =
        gnutls_x509_crt_import(crt, &data, GNUTLS_X509_FMT_DER) >= 0 &&
        gnutls_x509_crt_get_key_id(crt, 0, reinterpret_cast<unsigned char*>(id.data()), &size) >= 0;
    gnutls_x509_crt_deinit(crt);
    return ok ? id.left(qsizetype(size)) : QByteArray();
}

struct PrivateKey {
    QByteArray id;
    QByteArray pem; // unencrypted
};

// One PEM block of a private key, decrypted with `password` where it is encrypted.
std::optional<PrivateKey> readKey(const QByteArray& block, const QString& password) {
    gnutls_x509_privkey_t key = nullptr;
    if (gnutls_x509_privkey_init(&key) < 0)
        return std::nullopt;
    // Frees the key on every way out, including the throw below.
    const std::unique_ptr<std::remove_pointer_t<gnutls_x509_privkey_t>,
                          decltype(&gnutls_x509_privkey_deinit)>
        owner(key, &gnutls_x509_privkey_deinit);
    const gnutls_datum_t data{reinterpret_cast<unsigned char*>(const_cast<char*>(block.data())),
                              unsigned(block.size())};
    const QByteArray pass = password.toUtf8();
    // An empty password is passed as null, meaning that none was given. A key that cannot be read
    // stops the whole import with an error, while a failure in the later steps just leaves this
    // key out.
    if (gnutls_x509_privkey_import2(key, &data, GNUTLS_X509_FMT_PEM,
                                    pass.isEmpty() ? nullptr : pass.constData(), 0) < 0)
        throw LdapError(LDAP_PARAM_ERROR,
                        QStringLiteral("Ein privater Schlüssel der Zertifikatsdatei kann nicht "
                                       "gelesen werden (Passwort?)"));
    PrivateKey result;
    result.id = QByteArray(64, '\0');
    size_t size = size_t(result.id.size());
    if (gnutls_x509_privkey_get_key_id(key, 0, reinterpret_cast<unsigned char*>(result.id.data()),
                                       &size) < 0)
        return std::nullopt;
    result.id.truncate(qsizetype(size));
    gnutls_datum_t out{nullptr, 0};
    if (gnutls_x509_privkey_export2(key, GNUTLS_X509_FMT_PEM, &out) < 0)
        return std::nullopt;
    result.pem = QByteArray(reinterpret_cast<const char*>(out.data), int(out.size));
    // GnuTLS allocated this buffer, and the QByteArray above holds its own copy, so it is released
    // here.
    gnutls_free(out.data);
    return result;
}

// Makes subjects comparable despite spacing and case: "CN = Client, O = Test" becomes
// "cn=client,o=test". Spaces inside a value are kept.
QString normalised(const QString& dn) {
    static const QRegularExpression spaces(QStringLiteral("\\s*([,=+])\\s*"));
    return QString(dn).replace(spaces, QStringLiteral("\\1")).trimmed().toLower();
}

} // namespace

// Several values of one attribute are joined with a plus sign, as in "CN=Client, OU=A+B".
QString subjectText(const QSslCertificate& c) {
    QStringList parts;
    for (const QByteArray& a : c.subjectInfoAttributes())
        parts << QString::fromLatin1(a) + u'=' + c.subjectInfo(a).join(u'+');
    return parts.join(QStringLiteral(", "));
}

QList<StoreCertificate> pemStoreCertificates(const QByteArray& pem, const QString& password) {
    // The back reference requires the END line to carry the same label as the BEGIN line, so "RSA
    // " or "ENCRYPTED " must match. The dot has to cross line breaks here, and the lazy match
    // stops at the first fitting END line, which keeps neighbouring keys apart.
    static const QRegularExpression keyBlock(
        QStringLiteral("-----BEGIN ([A-Z ]*)PRIVATE KEY-----.*?-----END \\1PRIVATE KEY-----"),
        QRegularExpression::DotMatchesEverythingOption);
    QList<PrivateKey> keys;
    for (auto it = keyBlock.globalMatch(QString::fromLatin1(pem)); it.hasNext();)
        if (auto key = readKey(it.next().captured(0).toLatin1(), password))
            keys << *key;
    QList<StoreCertificate> store;
    for (const QSslCertificate& c : QSslCertificate::fromData(pem, QSsl::Pem)) {
        StoreCertificate entry{c, {}};
        const QByteArray id = certificateKeyId(c);
        for (const PrivateKey& key : std::as_const(keys))
            if (!id.isEmpty() && key.id == id)
                entry.keyPem = key.pem;
        // A certificate without a key is kept too, so that clientCertificate() can tell a missing
        // key from a missing certificate.
        store << entry;
    }
    return store;
}

std::optional<StoreCertificate> clientCertificate(const QList<StoreCertificate>& store,
                                                  const QString& subject,
                                                  const QString& storeName) {
    const QString wanted = subject.trimmed();
    const StoreCertificate* match = nullptr;
    // With no subject given, the first certificate that has a key is taken; finding none is not an
    // error and returns nullopt.
    if (wanted.isEmpty() || wanted == u"*") {
        for (const StoreCertificate& c : store)
            if (!c.keyPem.isEmpty())
                return c;
        return std::nullopt;
    }
    // Exact matches are tried over the whole store before partial ones. For "CN=Test", a store
    // listing "CN=Test2" and then "CN=Test" yields the second. Within each pass the first hit
    // wins.
    for (const StoreCertificate& c : store)
        if (!match && normalised(subjectText(c.certificate)) == normalised(wanted))
            match = &c;
    for (const StoreCertificate& c : store)
        if (!match && normalised(subjectText(c.certificate)).contains(normalised(wanted)))
            match = &c;
    if (!match)
        throw LdapError(
            LDAP_PARAM_ERROR,
            QStringLiteral("Kein Zertifikat mit dem Subject \"%1\" in %2").arg(wanted, storeName));
    // The search does not go on to another match when the chosen certificate lacks its key; the
    // error names the certificate instead.
    if (match->keyPem.isEmpty())
        throw LdapError(LDAP_PARAM_ERROR,
                        QStringLiteral("Zum Zertifikat \"%1\" fehlt in %2 der private Schlüssel")
                            .arg(subjectText(match->certificate), storeName));
    return *match;
}

} // namespace qvn

/*
 * Sets up the TLS side of an LDAP connection and puts into words why a server's certificate is not
 * accepted. applyLdapTlsStore turns the store type into libldap options: the certificates to check
 * against and, for a file, a client certificate with its key. What libldap can only take as a path
 * is written to temporary PEM files first. The new context is requested last, since it is built
 * from the options set before. trustedCertificates and certificateProblem look at the store
 * through Qt and change nothing on the connection.
 */
#include "phonebooks/ldap/LdapTls.h"

#include "base/Error.h"
#include "phonebooks/ldap/ClientCertificate.h"
#include "phonebooks/ldap/LdapSettings.h"

#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTemporaryFile>
#include <algorithm>
#include <ldap.h>
#include <memory>

namespace qvn {

namespace {

// The place where Debian and its relatives keep all CA certificates in one file; applyLdapTlsStore
// tests for it before use.
const char* const SystemBundle = "/etc/ssl/certs/ca-certificates.crt";

void setOption(::ldap* ld, int option, const void* value, const char* what) {
    if (ldap_set_option(ld, option, value) != LDAP_OPT_SUCCESS)
        throw Error(
            QStringLiteral("TLS-Einstellung %1 wurde nicht angenommen").arg(QLatin1String(what)));
}

// libldap keeps its own copy of a string option, so the encoded path need only live through the
// call.
void setFile(::ldap* ld, int option, const QString& path, const char* what) {
    const QByteArray p = QFile::encodeName(path);
    setOption(ld, option, p.constData(), what);
}

// A PEM copy of key or certificates, readable by the owner only, removed after the context
// is made (the library reads the files when it makes the context).
std::unique_ptr<QTemporaryFile> pemFile(const QByteArray& pem) {
    auto file = std::make_unique<QTemporaryFile>();
    // Without the flush the library, which opens the file by its name, could miss what is still in
    // Qt's buffer.
    if (!file->open() || file->write(pem) != pem.size() || !file->flush())
        throw Error(QStringLiteral("Zertifikate können nicht zwischengespeichert werden"));
    file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file;
}

// key and cert belong together; cas takes the other certificates of the file.
struct Pkcs12 {
    QSslKey key;
    QSslCertificate cert;
    QList<QSslCertificate> cas;
};

// Throws when the file cannot be read or opened with the password, so a caller never gets
// half-filled content.
Pkcs12 readPkcs12(const LdapSettings& s) {
    QFile pfx(s.sslCertStore);
    if (!pfx.open(QIODevice::ReadOnly))
        throw Error(
            QStringLiteral("Zertifikatsdatei %1 kann nicht gelesen werden").arg(s.sslCertStore));
    Pkcs12 content;
    if (!QSslCertificate::importPkcs12(&pfx, &content.key, &content.cert, &content.cas,
                                       s.sslCertStorePassword.toUtf8()))
        throw Error(QStringLiteral("PKCS#12-Datei %1 kann nicht geöffnet werden (Passwort?)")
                        .arg(s.sslCertStore));
    return content;
}

// A distinguished name as text, to match an issuer with a subject.
QString nameOf(const QSslCertificate& c, bool issuer) {
    QStringList parts;
    // Issuer and subject are written by the same rule, so equal names give equal text; an
    // attribute with the two values A and B becomes "OU=A+B".
    for (const QByteArray& a : issuer ? c.issuerInfoAttributes() : c.subjectInfoAttributes())
        parts << QString::fromLatin1(a) + u'=' +
                     (issuer ? c.issuerInfo(a) : c.subjectInfo(a)).join(u'+');
    return parts.join(u',');
}

// RFC 6125 matching: case-insensitive, a wildcard stands for the whole leftmost label only.
bool nameMatches(const QString& pattern, const QString& host) {
    if (pattern.compare(host, Qt::CaseInsensitive) == 0)
        return true;
    if (!pattern.startsWith(QLatin1String("*.")))
        return false;
    // For "*.example.org" the host "ldap.example.org" is cut to ".example.org" and matches, while
    // "a.b.example.org" leaves ".b.example.org" and does not. A host without a dot, or starting
    // with one, fails on dot > 0.
    const qsizetype dot = host.indexOf(u'.');
    return dot > 0 && host.mid(dot).compare(pattern.mid(1), Qt::CaseInsensitive) == 0;
}

bool certificateNames(const QSslCertificate& c, const QString& host) {
    // Null when the host is a name; this decides whether the DNS or the address entries are
    // compared.
    const QHostAddress address(host);
    const auto alternatives = c.subjectAlternativeNames();
    for (auto it = alternatives.cbegin(); it != alternatives.cend(); ++it) {
        if (it.key() == QSsl::DnsEntry && address.isNull() && nameMatches(it.value(), host))
            return true;
        // Compared as addresses and not as text, so another spelling of the same IPv6 address
        // matches too.
        if (it.key() == QSsl::IpAddressEntry && !address.isNull() &&
            QHostAddress(it.value()).isEqual(address))
            return true;
    }
    // the common name counts only without alternative names
    if (!alternatives.isEmpty())
        return false;
    for (const QString& cn : c.subjectInfo(QSslCertificate::CommonName))
        if (nameMatches(cn, host))
            return true;
    return false;
}

} // namespace

// A PEM file that cannot be read gives an empty list here, whereas a PKCS#12 file that cannot be
// read throws.
QList<QSslCertificate> trustedCertificates(const LdapSettings& s) {
    const QString type = s.sslCertStoreType;
    if (type == u"PEMKeyFile")
        return QSslCertificate::fromPath(s.sslCertStore, QSsl::Pem);
    if (type == u"PFXFile")
        return readPkcs12(s).cas;
    return QSslConfiguration::systemCaCertificates();
}

// The checks go from dates to trust to name and the first problem found is returned: an expired
// certificate for the wrong host is reported as expired. Issuers are compared by name, so an empty
// result says only that none of these reasons was found.
QString certificateProblem(const QSslCertificate& peer, const QList<QSslCertificate>& trusted,
                           const QString& host, const QDateTime& now) {
    const QString date = QStringLiteral("dd.MM.yyyy");
    if (now < peer.effectiveDate())
        return QStringLiteral("Das Zertifikat des Servers ist noch nicht gültig (gültig ab %1)")
            .arg(peer.effectiveDate().toLocalTime().toString(date));
    if (now > peer.expiryDate())
        return QStringLiteral("Das Zertifikat des Servers ist abgelaufen (am %1)")
            .arg(peer.expiryDate().toLocalTime().toString(date));
    // A certificate that is itself in the list needs no known issuer; this is how a self-signed
    // one from the store passes.
    if (!trusted.contains(peer)) {
        // Asked before the issuer lookup, because a self-signed certificate names itself as issuer
        // and would be reported as coming from an unknown authority.
        if (peer.isSelfSigned())
            return QStringLiteral("Das Zertifikat des Servers ist selbst signiert und nicht als "
                                  "vertrauenswürdig hinterlegt");
        const QString issuer = nameOf(peer, true);
        const bool known =
            std::any_of(trusted.cbegin(), trusted.cend(),
                        [&](const QSslCertificate& ca) { return nameOf(ca, false) == issuer; });
        if (!known)
            return QStringLiteral("Das Zertifikat des Servers stammt von einer unbekannten "
                                  "Zertifizierungsstelle (%1)")
                .arg(peer.issuerDisplayName());
    }
    if (!certificateNames(peer, host))
        return QStringLiteral("Das Zertifikat des Servers ist nicht für %1 ausgestellt (sondern "
                              "für %2)")
            .arg(host, peer.subjectDisplayName());
    return {};
}

void applyLdapTlsStore(::ldap* ld, const LdapSettings& s) {
    const int require = s.sslNoVerify ? LDAP_OPT_X_TLS_NEVER : LDAP_OPT_X_TLS_DEMAND;
    setOption(ld, LDAP_OPT_X_TLS_REQUIRE_CERT, &require, "REQUIRE_CERT");
    // Declared outside the branches so that the files still exist when the context is made at the
    // end; each is removed with its pointer.
    std::unique_ptr<QTemporaryFile> caFile, certFile, keyFile;
    std::optional<StoreCertificate> client;
    const QString type = s.sslCertStoreType;
    // An empty type counts as "User". If the bundle does not exist the option is left alone, and
    // libldap keeps the CA setting it already has.
    if (type.isEmpty() || type == u"User" || type == u"Machine") {
        if (QFile::exists(QLatin1String(SystemBundle)))
            setOption(ld, LDAP_OPT_X_TLS_CACERTFILE, SystemBundle, "CACERTFILE");
    } else if (type == u"PEMKeyFile") {
        QFile pem(s.sslCertStore);
        if (!pem.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("Zertifikatsdatei %1 kann nicht gelesen werden")
                            .arg(s.sslCertStore));
        setFile(ld, LDAP_OPT_X_TLS_CACERTFILE, s.sslCertStore, "CACERTFILE");
        // The same file serves twice: libldap reads the trusted certificates from its path, and
        // the client certificate is picked from its content.
        client = clientCertificate(pemStoreCertificates(pem.readAll(), s.sslCertStorePassword),
                                   s.sslCertSubject, s.sslCertStore);
    } else if (type == u"PFXFile") {
        const Pkcs12 pfx = readPkcs12(s);
        QByteArray caPem;
        QList<StoreCertificate> store;
        // The file's own certificate is of use to the client only together with its key.
        if (!pfx.cert.isNull() && !pfx.key.isNull())
            store << StoreCertificate{pfx.cert, pfx.key.toPem()};
        for (const QSslCertificate& ca : pfx.cas) {
            caPem += ca.toPem();
            store << StoreCertificate{ca, {}};
        }
        // Without further certificates in the file the CA option is not set at all, rather than
        // pointed at an empty file.
        if (!caPem.isEmpty()) {
            caFile = pemFile(caPem);
            setFile(ld, LDAP_OPT_X_TLS_CACERTFILE, caFile->fileName(), "CACERTFILE");
        }
        client = clientCertificate(store, s.sslCertSubject, s.sslCertStore);
    } else {
        throw Error(QStringLiteral("Der Zertifikatspeicher-Typ %1 ist auf diesem System nicht "
                                   "verfügbar")
                        .arg(type));
    }
    if (client) {
        certFile = pemFile(client->certificate.toPem());
        keyFile = pemFile(client->keyPem);
        setFile(ld, LDAP_OPT_X_TLS_CERTFILE, certFile->fileName(), "CERTFILE");
        setFile(ld, LDAP_OPT_X_TLS_KEYFILE, keyFile->fileName(), "KEYFILE");
    }
    // Has to stay the last option: libldap builds the context here from those set above, and 0
    // asks for a client's context. After it the temporary files may go.
    const int isServer = 0;
    setOption(ld, LDAP_OPT_X_TLS_NEWCTX, &isServer, "NEWCTX");
}

} // namespace qvn

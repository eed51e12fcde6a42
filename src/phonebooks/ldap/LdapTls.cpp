#include "phonebooks/ldap/LdapTls.h"

#include "base/Error.h"
#include "phonebooks/ldap/LdapSettings.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QTemporaryFile>
#include <ldap.h>
#include <memory>

namespace qvn {

namespace {

const char* const SystemBundle = "/etc/ssl/certs/ca-certificates.crt";

void setOption(::ldap* ld, int option, const void* value, const char* what) {
    if (ldap_set_option(ld, option, value) != LDAP_OPT_SUCCESS)
        throw Error(
            QStringLiteral("TLS-Einstellung %1 wurde nicht angenommen").arg(QLatin1String(what)));
}

void setFile(::ldap* ld, int option, const QString& path, const char* what) {
    const QByteArray p = QFile::encodeName(path);
    setOption(ld, option, p.constData(), what);
}

// A PEM copy of key or certificates, readable by the owner only, removed after the context
// is made (the library reads the files when it makes the context).
std::unique_ptr<QTemporaryFile> pemFile(const QByteArray& pem) {
    auto file = std::make_unique<QTemporaryFile>();
    if (!file->open() || file->write(pem) != pem.size() || !file->flush())
        throw Error(QStringLiteral("Zertifikate können nicht zwischengespeichert werden"));
    file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file;
}

} // namespace

void applyLdapTlsStore(::ldap* ld, const LdapSettings& s) {
    const int require = s.sslNoVerify ? LDAP_OPT_X_TLS_NEVER : LDAP_OPT_X_TLS_DEMAND;
    setOption(ld, LDAP_OPT_X_TLS_REQUIRE_CERT, &require, "REQUIRE_CERT");
    std::unique_ptr<QTemporaryFile> caFile, certFile, keyFile;
    const QString type = s.sslCertStoreType;
    if (type.isEmpty() || type == u"User" || type == u"Machine") {
        if (QFile::exists(QLatin1String(SystemBundle)))
            setOption(ld, LDAP_OPT_X_TLS_CACERTFILE, SystemBundle, "CACERTFILE");
    } else if (type == u"PEMKeyFile") {
        QFile pem(s.sslCertStore);
        if (!pem.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("Zertifikatsdatei %1 kann nicht gelesen werden")
                            .arg(s.sslCertStore));
        const QByteArray content = pem.readAll();
        setFile(ld, LDAP_OPT_X_TLS_CACERTFILE, s.sslCertStore, "CACERTFILE");
        if (content.contains("PRIVATE KEY-----")) {
            setFile(ld, LDAP_OPT_X_TLS_CERTFILE, s.sslCertStore, "CERTFILE");
            setFile(ld, LDAP_OPT_X_TLS_KEYFILE, s.sslCertStore, "KEYFILE");
        }
    } else if (type == u"PFXFile") {
        QFile pfx(s.sslCertStore);
        if (!pfx.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("Zertifikatsdatei %1 kann nicht gelesen werden")
                            .arg(s.sslCertStore));
        QSslKey key;
        QSslCertificate cert;
        QList<QSslCertificate> cas;
        if (!QSslCertificate::importPkcs12(&pfx, &key, &cert, &cas,
                                           s.sslCertStorePassword.toUtf8()))
            throw Error(QStringLiteral("PKCS#12-Datei %1 kann nicht geöffnet werden (Passwort?)")
                            .arg(s.sslCertStore));
        QByteArray caPem;
        for (const QSslCertificate& ca : cas)
            caPem += ca.toPem();
        if (!caPem.isEmpty()) {
            caFile = pemFile(caPem);
            setFile(ld, LDAP_OPT_X_TLS_CACERTFILE, caFile->fileName(), "CACERTFILE");
        }
        if (!cert.isNull() && !key.isNull()) {
            certFile = pemFile(cert.toPem());
            keyFile = pemFile(key.toPem());
            setFile(ld, LDAP_OPT_X_TLS_CERTFILE, certFile->fileName(), "CERTFILE");
            setFile(ld, LDAP_OPT_X_TLS_KEYFILE, keyFile->fileName(), "KEYFILE");
        }
    } else {
        throw Error(QStringLiteral("Der Zertifikatspeicher-Typ %1 ist auf diesem System nicht "
                                   "verfügbar")
                        .arg(type));
    }
    const int isServer = 0;
    setOption(ld, LDAP_OPT_X_TLS_NEWCTX, &isServer, "NEWCTX");
}

} // namespace qvn

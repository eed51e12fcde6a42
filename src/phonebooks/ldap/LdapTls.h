#pragma once

#include <QDateTime>
#include <QList>
#include <QSslCertificate>

struct ldap;

namespace qvn {

struct LdapSettings;

// Gives the connection its own TLS context: the server certificate is checked against the
// trusted certificates of the chosen store unless the connection says "Zertifikat nicht
// prüfen". Store types: "User" and "Machine" mean the system's CA bundle (Linux has no
// personal store, so no client certificate), "PEMKeyFile" a PEM file (trusted certificates,
// and client certificates with their keys), "PFXFile" a PKCS#12 file with its password. The
// client certificate is the store's one for the connection's subject (clientCertificate).
// Other types have no meaning on this system: qvn::Error.
void applyLdapTlsStore(::ldap* ld, const LdapSettings& settings);

// The certificates the connection's store trusts.
QList<QSslCertificate> trustedCertificates(const LdapSettings& settings);
// Why `peer` is not accepted for `host` with these trusted certificates, in German: expired or
// not yet valid, self-signed, from an unknown certification authority, or made out for another
// name. Empty when none of these applies.
QString certificateProblem(const QSslCertificate& peer, const QList<QSslCertificate>& trusted,
                           const QString& host,
                           const QDateTime& now = QDateTime::currentDateTimeUtc());

} // namespace qvn

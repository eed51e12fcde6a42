#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <optional>

namespace qvn {

// A certificate of a store file and, where the file holds it, its private key (unencrypted
// PEM).
struct StoreCertificate {
    QSslCertificate certificate;
    QByteArray keyPem;
};

// The certificates of a PEM file, each paired with the private key of the file that belongs
// to it (keys encrypted with `password` are decrypted).
QList<StoreCertificate> pemStoreCertificates(const QByteArray& pem, const QString& password);

// The client certificate of a store for the connection's subject: the certificate whose
// subject is `subject` ("CN=Anna Berg, O=Firma", parts in any case and spacing), else the
// first whose subject contains it; "*" or an empty subject takes the first certificate with a
// key. Nothing when the store has no certificate with a key and no subject is asked for;
// LdapError naming the subject when none matches or the match has no key.
std::optional<StoreCertificate> clientCertificate(const QList<StoreCertificate>& store,
                                                  const QString& subject, const QString& storeName);

// The subject as the check log and the matching show it: "CN=..., O=...".
QString subjectText(const QSslCertificate& certificate);

} // namespace qvn

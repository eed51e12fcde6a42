/*
 * Fetches a CardDAV address book with one REPORT request and returns the card texts joined
 * together. fetchAddressBook sends the query, waits while events are handled, answers one log-in
 * request and tells the failures apart; addressData then picks the cards out of the XML answer.
 * Failures leave as qvn::Error, so an empty result means that the answer held no card data.
 */
#include "phonebooks/addressbook/CardDavClient.h"

#include "base/Error.h"
#include "links/BoundedWait.h"

#include <QAuthenticator>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QXmlStreamReader>

namespace qvn::carddav {

namespace {

const char* const Query =
    R"(<?xml version="1.0" encoding="utf-8"?>)"
    R"(<C:addressbook-query xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">)"
    R"(<D:prop><D:getetag/><C:address-data/></D:prop></C:addressbook-query>)";

// Matches by namespace and not by prefix, so C:address-data and card:address-data are both found.
// A malformed answer throws even when cards were already read, so no partial list gets out.
QByteArray addressData(const QByteArray& multistatus) {
    QByteArray cards;
    QXmlStreamReader xml(multistatus);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"address-data" &&
            xml.namespaceUri() == u"urn:ietf:params:xml:ns:carddav")
            cards += xml.readElementText().toUtf8() + "\r\n";
    }
    if (xml.hasError())
        throw Error(QStringLiteral("Antwort des CardDAV-Servers ist unlesbar: ") +
                    xml.errorString());
    return cards;
}

} // namespace

QByteArray fetchAddressBook(const QString& url, const QString& user, const QString& password,
                            int timeoutMs) {
    QNetworkAccessManager network;
    bool loginSent = false;
    QObject::connect(&network, &QNetworkAccessManager::authenticationRequired,
                     [&](QNetworkReply*, QAuthenticator* auth) {
                         // once: a refused log-in ends with the server's 401
                         if (loginSent || user.isEmpty())
                             return;
                         loginSent = true;
                         auth->setUser(user);
                         auth->setPassword(password);
                     });
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/xml; charset=utf-8"));
    // Depth 1 applies the query to the cards in the collection; Depth 0 would cover only the
    // collection itself.
    request.setRawHeader("Depth", "1");
    QPointer<QNetworkReply> reply = network.sendCustomRequest(request, "REPORT", Query);
    const bool done = waitUntil(timeoutMs, [&] { return !reply || reply->isFinished(); });
    if (!reply)
        throw Error(QStringLiteral("CardDAV-Abfrage abgebrochen"));
    // Declared after network, so owned is destroyed first and takes the reply with it; network,
    // its parent, then has nothing left to delete a second time.
    std::unique_ptr<QNetworkReply> owned(reply.data());
    if (!done) {
        reply->abort();
        throw Error(
            QStringLiteral("Zeitüberschreitung: der CardDAV-Server %1 antwortet nicht").arg(url));
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Checked before the general case, because a 401 also sets reply->error().
    if (status == 401)
        throw Error(QStringLiteral("Der CardDAV-Server hat die Anmeldung abgelehnt"));
    if (reply->error() != QNetworkReply::NoError || status != 207)
        throw Error(QStringLiteral("CardDAV-Adressbuch %1 kann nicht gelesen werden: %2")
                        .arg(url, reply->errorString()));
    return addressData(reply->readAll());
}

} // namespace qvn::carddav

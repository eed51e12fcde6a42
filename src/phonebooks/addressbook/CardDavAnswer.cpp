/*
 * Streams through a WebDAV multistatus body and turns it into a flat list of entries. Address,
 * time and address data of the current response element are collected in locals and become entries
 * at its end tag, so their order inside the element does not matter. Unreadable XML throws after
 * the loop, so a caller gets the complete list or nothing.
 */
#include "phonebooks/addressbook/CardDavAnswer.h"

#include "base/Error.h"

#include <QLocale>
#include <QTimeZone>
#include <QXmlStreamReader>

namespace qvn::carddav {

namespace {

const QString CardDavNs = QStringLiteral("urn:ietf:params:xml:ns:carddav");
const QString DavNs = QStringLiteral("DAV:");

// An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT"), or RFC 2822 with a numeric zone.
QDateTime httpDate(const QString& text) {
    QDateTime t = QLocale::c().toDateTime(text, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (!t.isValid())
        return QDateTime::fromString(text, Qt::RFC2822Date);
    // The quoted GMT is matched as plain text, so the parsed value is in local time. Setting the
    // zone keeps the clock reading, 08:49:37, and declares it UTC without converting it.
    t.setTimeZone(QTimeZone::utc());
    return t;
}

} // namespace

QList<ServerCard> cardsOfMultistatus(const QByteArray& multistatus) {
    QList<ServerCard> cards;
    QString href;
    QList<QByteArray> data;
    QDateTime modified;
    QXmlStreamReader xml(multistatus);
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == u"response" && xml.namespaceUri() == DavNs) {
                // Reset for each response, so an entry without a time does not inherit the one
                // before it.
                href.clear();
                data.clear();
                modified = QDateTime();
            } else if (xml.name() == u"href" && xml.namespaceUri() == DavNs) {
                href = xml.readElementText().trimmed();
            } else if (xml.name() == u"address-data" && xml.namespaceUri() == CardDavNs) {
                data << xml.readElementText().toUtf8();
            } else if (xml.name() == u"getlastmodified" && xml.namespaceUri() == DavNs) {
                modified = httpDate(xml.readElementText().trimmed());
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == u"response" &&
                   xml.namespaceUri() == DavNs) {
            // An entry without address data still carries href and time. One address-data element
            // may hold several cards, which then share both.
            if (data.isEmpty())
                cards.append({VCard(), modified, href, false});
            for (const QByteArray& d : data)
                for (const VCard& card : readVCards(d))
                    cards.append({card, modified, href, true});
        }
    }
    if (xml.hasError())
        throw Error(QStringLiteral("Antwort des CardDAV-Servers ist unlesbar: ") +
                    xml.errorString());
    return cards;
}

} // namespace qvn::carddav

#pragma once

#include <QByteArray>
#include <QString>

namespace qvn::carddav {

// Every card of a CardDAV address book (RFC 6352 addressbook-query), the cards' data one after
// the other. The log-in is sent only when the server asks for it. The program keeps handling
// its events while it waits, at most `timeoutMs`. Throws qvn::Error with the German reason.
QByteArray fetchAddressBook(const QString& url, const QString& user, const QString& password,
                            int timeoutMs);

} // namespace qvn::carddav

#pragma once

#include "phonebooks/addressbook/VCardReader.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

namespace qvn::carddav {

// One card of a CardDAV address book and the time the server last changed it (invalid when
// the server does not say).
struct ServerCard {
    VCard card;
    QDateTime lastModified;
};

// The cards of a multistatus answer with their last-modified times; throws qvn::Error with the
// German reason when the answer is no readable XML.
QList<ServerCard> cardsOfMultistatus(const QByteArray& multistatus);

} // namespace qvn::carddav

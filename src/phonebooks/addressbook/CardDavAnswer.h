#pragma once

#include "phonebooks/addressbook/VCardReader.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace qvn::carddav {

// One card of a CardDAV address book, the time the server last changed it (invalid when the
// server does not say) and its address on the server. An entry of an answer without address
// data (a PROPFIND's) has no card.
struct ServerCard {
    VCard card;
    QDateTime lastModified;
    QString href;
    bool hasCard = true;
};

// The entries of a multistatus answer, each card with its last-modified time; throws
// qvn::Error with the German reason when the answer is no readable XML.
QList<ServerCard> cardsOfMultistatus(const QByteArray& multistatus);

} // namespace qvn::carddav

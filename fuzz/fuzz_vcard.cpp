// Feeds any bytes to the vCard reader and to what the import makes of each card, as a .vcf
// file or a CardDAV server's answer would bring them.
#include "phonebooks/addressbook/CardDavAnswer.h"
#include "phonebooks/addressbook/VCardContact.h"
#include "phonebooks/addressbook/VCardReader.h"

#include "base/Error.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const qvn::VCard& card : qvn::readVCards(bytes)) {
        qvn::contactPairsOf(card, QDateTime());
        for (const qvn::VCardProperty& p : card.properties)
            p.components();
    }
    try {
        qvn::carddav::cardsOfMultistatus(bytes);
    } catch (const qvn::Error&) {
        // unreadable XML is refused with a reason
    }
    return 0;
}

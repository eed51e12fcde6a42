// Dialing and pick-up through the device link of the chosen device.
#include "core/mainform/TMainForm.h"

#include "core/Prompter.h"
#include "links/DeviceLink.h"

namespace qvn {

namespace {
// The dial form of `text`, or nothing (and the user told) when no digit is left.
std::optional<QString> dialable(const QString& text) {
    const QString dial = TNumbr_translator(text).dial;
    if (dial.isEmpty()) {
        prompter().message(caption::Info, QStringLiteral("Keine wählbare Nummer gefunden!"));
        return std::nullopt;
    }
    return dial;
}
} // namespace

DeviceLink* TMainForm::linkFor(int index) const {
    switch (index) {
    case 0:
        return FLinkTapi;
    case 1:
        return FLinkStap;
    case 3:
        return FLinkSip;
    default:
        return nullptr; // uaCSTA and "none chosen" have no link
    }
}

void TMainForm::DialViaDevice(const QString& number, int index) {
    guarded([this, &number, index] {
        const auto dial = dialable(number);
        if (!dial)
            return;
        if (DeviceLink* link = linkFor(index))
            link->DialNumber(*dial);
    });
}

void TMainForm::PickupViaDevice(const QString& extension, int index) {
    guarded([this, &extension, index] {
        const auto dial = dialable(extension);
        if (!dial)
            return;
        if (DeviceLink* link = linkFor(index))
            link->PickupNumber(*dial);
    });
}

} // namespace qvn

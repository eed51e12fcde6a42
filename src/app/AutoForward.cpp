/*
 * Switches the forwarding of a TAPI line's first address off at program start and on at program
 * end, if the user has ticked the box. startUp clears it at once when the line is open and
 * otherwise waits for onlineChanged. Each step looks the address up afresh through firstAddress
 * and does nothing without one.
 */
#include "app/AutoForward.h"

#include "app/settings/PageUserSettings.h"
#include "base/Prompter.h"
#include "links/DeviceLinks.h"
#include "links/tapi/TFLinkTapi.h"
#include "telephony/line/ThbTapiAddress.h"
#include "telephony/line/ThbTapiLine.h"

#include <QCheckBox>
#include <QLineEdit>

namespace qvn {

namespace {
// The first address of the link's open line, or none.
ThbTapiAddress* firstAddress(const TFLinkTapi* tapi) {
    return tapi && tapi->hbTapiLine1->isOpen() ? tapi->hbTapiLine1->address(0) : nullptr;
}
} // namespace

AutoForward::AutoForward(const PageUserSettings& settings, DeviceLinks& links, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_links(links) {
    setObjectName(QStringLiteral("AutoForward"));
}

bool AutoForward::enabled() const {
    return m_settings.CBAutoForward->isChecked();
}

void AutoForward::startUp() {
    TFLinkTapi* tapi = m_links.tapi();
    if (!enabled() || !tapi)
        return;
    if (firstAddress(tapi)) {
        clearForwarding();
        return;
    }
    // Drops a connection left by an earlier call, so at most one handler is waiting.
    disconnect(m_whenOnline);
    // the line reports itself online once available and again once open
    m_whenOnline = connect(tapi, &DeviceLink::onlineChanged, this, [this](bool online) {
        if (!online || !firstAddress(m_links.tapi()))
            return;
        // The first open line uses up the wait, even if the box has been cleared in the meantime.
        disconnect(m_whenOnline);
        if (enabled())
            clearForwarding();
    });
}

void AutoForward::clearForwarding() {
    guarded([this] {
        ThbTapiAddress* address = firstAddress(m_links.tapi());
        if (address && !address->forwardList().isEmpty())
            address->forwardTo(QString());
    });
}

void AutoForward::shutDown() {
    // Trimmed first, so a field holding only blanks counts as no destination.
    const QString destination = m_settings.EdiForward->text().trimmed();
    if (!enabled() || destination.isEmpty())
        return;
    guarded([this, &destination] {
        ThbTapiAddress* address = firstAddress(m_links.tapi());
        if (address && address->forwardList().isEmpty())
            address->forwardTo(destination);
    });
}

} // namespace qvn

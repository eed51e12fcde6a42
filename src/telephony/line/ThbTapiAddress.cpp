/*
 * Passes each query and command to the provider under the stored line id and address position,
 * keeping no copy of numbers or forwarding entries.
 */
#include "telephony/line/ThbTapiAddress.h"

#include "telephony/line/TelephonyProvider.h"

namespace qvn {

ThbTapiAddress::ThbTapiAddress(TelephonyProvider& provider, LineId line, int addressId,
                               QObject* parent)
    : QObject(parent)
    , m_provider(provider)
    , m_line(line)
    , m_addressId(addressId) {}

QString ThbTapiAddress::address() const {
    // value() yields an empty string when the position is not in the list, where at() would
    // assert.
    return m_provider.addresses(m_line).value(m_addressId);
}

QList<ForwardEntry> ThbTapiAddress::forwardList() const {
    return m_provider.forwardList(m_line, m_addressId);
}

void ThbTapiAddress::forwardTo(const QString& number) {
    m_provider.forwardTo(m_line, m_addressId, number);
}

void ThbTapiAddress::changeForwardList() {
    m_provider.clearForwardList(m_line, m_addressId);
}

} // namespace qvn

#pragma once

#include "telephony/line/LineTypes.h"

#include <QObject>

namespace qvn {

class TelephonyProvider;

// One address (own number) of an open ThbTapiLine, with its forwarding list. The line creates
// its addresses when it opens and frees them when it closes.
class ThbTapiAddress : public QObject {
    Q_OBJECT

public:
    ThbTapiAddress(TelephonyProvider& provider, LineId line, int addressId, QObject* parent);

    int addressID() const { return m_addressId; }
    // Get_Address: the address's number.
    QString address() const;
    // Get_ForwardList.
    QList<ForwardEntry> forwardList() const;
    // Forwards every call of this address to `number`; an empty number cancels forwarding.
    void forwardTo(const QString& number);
    // ChangeForwardList(nil, 0, nil): clears the forwarding list.
    void changeForwardList();

private:
    TelephonyProvider& m_provider;
    LineId m_line;
    int m_addressId;
};

} // namespace qvn

#pragma once

#include "netinfo/AdapterInfo.h"

#include <QWidget>
#include <memory>

class QAction;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace qvn {

class AdapterSource;

// "Netzwerkadapter / - einstellungen": the adapters of this machine with their IP settings, and
// release and renewal of the selected adapter's DHCP lease. What the machine knows is shown at
// once; NetworkManager's lease and its release and renewal arrive later, the window answering
// meanwhile. Closing frees the window.
class TDFIpInfo : public QWidget {
    Q_OBJECT
public:
    explicit TDFIpInfo(std::unique_ptr<AdapterSource> source, QWidget* parent = nullptr);
    ~TDFIpInfo() override;

    QListWidget* lbNIC;
    QTableWidget* lvwInfo;
    QAction* TBDHCPRelease;
    QAction* TBDHCPRenew;
    QAction* PUCopyValue; // "Wert kopieren ..."
    QPushButton* ButClose;

    // Fills the adapter list and shows the first adapter's properties.
    void FormCreate();
    // Shows the properties of the selected adapter, as read now, and asks for its lease.
    void lbNICClick();

private:
    void showRows(const AdapterInfo& adapter);
    void changeLease(bool renew);
    void setLeaseActionsWaiting(bool waiting);
    void copyValue();

    std::unique_ptr<AdapterSource> m_source;
    // Counts the readings: the lease of an adapter no longer shown is dropped.
    int m_reading = 0;
};

} // namespace qvn

#pragma once

#include "app/UpdateCheck.h"
#include "netinfo/TDFIpInfo.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace qvn {

class AdapterSource;
class PageInfo;
class UpdateSettings;

// The "Info" page's buttons: "Update?" checks the release description, "Anzeigen" opens the
// one network information window (made on first use, shown again afterwards).
class InfoPageBinding : public QObject {
    Q_OBJECT
public:
    InfoPageBinding(PageInfo& page, const UpdateSettings& settings, QWidget* window);

    // The open network information window, or nullptr.
    TDFIpInfo* networkWindow() const { return m_networkWindow; }
    void showNetworkWindow();
    // Where the network window reads the adapters (tests give their own).
    std::function<std::unique_ptr<AdapterSource>()> adapterSource;

Q_SIGNALS:
    // An update check ended and its answer was shown.
    void updateCheckShown(const qvn::UpdateCheck::Result& result);

private:
    void showUpdateResult(const UpdateCheck::Result& result);

    PageInfo& m_page;
    const UpdateSettings& m_settings;
    QWidget* m_window;
    UpdateCheck* m_update;
    QPointer<TDFIpInfo> m_networkWindow;
};

} // namespace qvn

/*
 * Wires two buttons of a settings page to an update check and to a network window. A click on the
 * update button starts the check asynchronously; its finished signal brings the result to a
 * message box and then to updateCheckShown. The network window is built through the replaceable
 * adapterSource and reused while it exists.
 */
#include "app/InfoPageBinding.h"

#include "app/UpdateSettings.h"
#include "app/VersionInfo.h"
#include "app/settings/PageInfo.h"
#include "base/Prompter.h"
#include "netinfo/SystemAdapterSource.h"
#include "netinfo/TDFIpInfo.h"

#include <QDesktopServices>
#include <QPushButton>

namespace qvn {

InfoPageBinding::InfoPageBinding(PageInfo& page, const UpdateSettings& settings, QWidget* window)
    : QObject(window)
    , m_page(page)
    , m_settings(settings)
    , m_window(window)
    , m_update(new UpdateCheck(this)) {
    // Called only when a window has to be built, so a replacement must be set before the first
    // showNetworkWindow.
    adapterSource = [] {
        return std::make_unique<SystemAdapterSource>();
    };
    connect(m_page.ButUpdate, &QPushButton::clicked, this, [this] {
        // The button stays disabled until showUpdateResult, so a second click cannot start another
        // check meanwhile.
        m_page.ButUpdate->setEnabled(false);
        m_update->start(m_settings.updateUrl(), versionInfo().fileVersion);
    });
    connect(m_update, &UpdateCheck::finished, this, &InfoPageBinding::showUpdateResult);
    connect(m_page.ButIpInfo, &QPushButton::clicked, this,
            [this] { guarded([this] { showNetworkWindow(); }); });
}

void InfoPageBinding::showUpdateResult(const UpdateCheck::Result& result) {
    m_page.ButUpdate->setEnabled(true);
    using Kind = UpdateCheck::Result::Kind;
    switch (result.kind) {
    case Kind::Failed:
        prompter().message(caption::Error, result.message);
        break;
    case Kind::Newer:
        // Without a release page there is nothing to open, so the result falls through to the
        // plain message.
        if (!result.releasePage.isEmpty()) {
            const QString question = result.message +
                                     QStringLiteral("\n\nSeite der neuen Version öffnen?\n") +
                                     result.releasePage.toString();
            if (prompter().message(caption::Info, question, Buttons::YesNo) == Answer::Yes)
                QDesktopServices::openUrl(result.releasePage);
            break;
        }
        [[fallthrough]];
    case Kind::NoSource:
    case Kind::Current:
        prompter().message(caption::Info, result.message);
        break;
    }
    Q_EMIT updateCheckShown(result);
}

void InfoPageBinding::showNetworkWindow() {
    // The QPointer turns null once the window is destroyed; the next call then builds a new one
    // with a fresh source.
    if (!m_networkWindow)
        m_networkWindow = new TDFIpInfo(adapterSource(), m_window);
    m_networkWindow->show();
    m_networkWindow->raise();
    m_networkWindow->activateWindow();
}

} // namespace qvn

/*
 * Reacts to an incoming call on any existing device link: it runs the configured screen pop and,
 * if wanted, shows a desktop notification while the call window may be out of sight. callBegan
 * remembers the ringing link, answer() triggers that link's call action, and callEnded forgets it
 * and closes the notification. The links are bound again whenever their set changes.
 */
#include "app/IncomingCallExtras.h"

#include "app/DesktopNotifier.h"
#include "app/settings/PageLocalSettings.h"
#include "app/settings/PageUserSettings.h"
#include "base/Prompter.h"
#include "links/DeviceLink.h"
#include "links/DeviceLinks.h"
#include "widgets/RadioGroup.h"

#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTimer>

namespace qvn {

IncomingCallExtras::IncomingCallExtras(DeviceLinks& links, PageUserSettings& user,
                                       PageLocalSettings& local, QObject* parent)
    : QObject(parent)
    , m_links(links)
    , m_user(user)
    , m_local(local)
    , m_notifier(new DesktopNotifier(QDBusConnection::sessionBus(), this)) {
    connect(&m_links, &DeviceLinks::linksChanged, this, &IncomingCallExtras::bindLinks);
    connect(m_notifier, &DesktopNotifier::answerRequested, this, &IncomingCallExtras::answer);
    bindLinks();
}

void IncomingCallExtras::setCallWindow(QWidget* window) {
    m_callWindow = window;
}

ScreenPopSetting IncomingCallExtras::screenPopSetting() const {
    ScreenPopSetting setting;
    // The index is clamped to the three kinds before the cast: -1 becomes 0 and 5 becomes 2.
    setting.kind = ScreenPopSetting::Kind(qBound(0, m_user.RGScreenPop->itemIndex(), 2));
    setting.address = m_user.EdiScreenPopUrl->text();
    setting.program = m_user.EdiScreenPopProgram->text();
    setting.arguments = m_user.EdiScreenPopArgs->text();
    return setting;
}

void IncomingCallExtras::bindLinks() {
    for (DeviceLink* link : m_links.existing()) {
        // Links that were already bound come through here again, and without this step one call
        // would be handled several times. It cuts every connection from the link to this object,
        // so new ones belong in this loop.
        disconnect(link, nullptr, this, nullptr);
        connect(link, &DeviceLink::incomingCallBegan, this,
                [this, link](const QString& name, const QString& number) {
                    callBegan(link, name, number);
                });
        connect(link, &DeviceLink::callEnded, this, &IncomingCallExtras::callEnded);
    }
}

void IncomingCallExtras::callBegan(DeviceLink* link, const QString& name, const QString& number) {
    // Set before the screen pop, because the delayed notification below depends on it.
    m_ringing = link;
    const QString problem =
        runScreenPop(screenPopSetting(), {number, name, m_local.EdiNst->text()});
    // A failed screen pop is reported but does not prevent the notification.
    if (!problem.isEmpty())
        warning(problem);
    if (!m_user.CBDesktopNotify->isChecked())
        return;
    // after the call window has had its turn to come forward
    QTimer::singleShot(0, this, [this, name, number] {
        // On Wayland a window can neither keep itself on top nor be sure to come forward.
        const bool mayBeUnseen = !m_callWindow || !m_callWindow->isVisible() ||
                                 m_callWindow->isMinimized() ||
                                 QGuiApplication::platformName() == QLatin1String("wayland");
        // The call may have ended before this runs, so the link is looked at again. Answering is
        // offered only if the link has the action and it is enabled.
        QAction* take = m_ringing ? m_ringing->action(QStringLiteral("CallAction")) : nullptr;
        if (mayBeUnseen && m_ringing)
            m_notifier->showIncomingCall(name, number, take && take->isEnabled());
    });
}

void IncomingCallExtras::callEnded() {
    m_ringing = nullptr;
    m_notifier->closeIncomingCall();
}

void IncomingCallExtras::answer() {
    m_notifier->closeIncomingCall();
    // The request can arrive after the call has ended; then only the notification is closed.
    if (!m_ringing)
        return;
    // The action is checked again, since it may have been disabled after the notification
    // appeared.
    if (QAction* take = m_ringing->action(QStringLiteral("CallAction")); take && take->isEnabled())
        take->trigger();
}

} // namespace qvn

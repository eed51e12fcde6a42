#pragma once

#include "app/ScreenPop.h"

#include <QObject>
#include <QPointer>

namespace qvn {

class DesktopNotifier;
class DeviceLink;
class DeviceLinks;
class PageLocalSettings;
class PageUserSettings;

// What the desktop adds to an incoming call: the screen-pop (an address opened or a program
// started with the caller's values) and a desktop notification while the call window is hidden,
// with "Annehmen" where the link can answer. Both follow "User Settings" → "Eigenschaften".
class IncomingCallExtras : public QObject {
    Q_OBJECT
public:
    IncomingCallExtras(DeviceLinks& links, PageUserSettings& user, PageLocalSettings& local,
                       QObject* parent = nullptr);

    void setCallWindow(QWidget* window);
    DesktopNotifier& notifier() { return *m_notifier; }
    ScreenPopSetting screenPopSetting() const;

private:
    void bindLinks();
    void callBegan(DeviceLink* link, const QString& name, const QString& number);
    void callEnded();
    void answer();

    DeviceLinks& m_links;
    PageUserSettings& m_user;
    PageLocalSettings& m_local;
    DesktopNotifier* m_notifier;
    QPointer<QWidget> m_callWindow;
    QPointer<DeviceLink> m_ringing;
};

} // namespace qvn

#pragma once

#include <QDBusConnection>
#include <QObject>

namespace qvn {

// Which of the desktop's services for global shortcuts run on the session bus: the XDG desktop
// portal's GlobalShortcuts interface and KDE's kglobalaccel. Asks asynchronously; `found`
// comes once both have answered (or their time is up).
class ShortcutServices : public QObject {
    Q_OBJECT
public:
    explicit ShortcutServices(QDBusConnection bus, QObject* parent = nullptr);

    void probe();

    // The German text for the settings page.
    static QString describe(int portalVersion, bool kglobalaccel);

Q_SIGNALS:
    // `portalVersion` 0: the portal offers no GlobalShortcuts.
    void found(int portalVersion, bool kglobalaccel);

private:
    void answered();

    QDBusConnection m_bus;
    int m_waiting = 0;
    int m_portalVersion = 0;
    bool m_kglobalaccel = false;
};

} // namespace qvn

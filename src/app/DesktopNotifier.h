#pragma once

#include <QDBusConnection>
#include <QObject>

namespace qvn {

// Incoming calls as desktop notifications through the freedesktop notification service on the
// session bus, where one runs. One notification at a time: a new call replaces the last one.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    explicit DesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus(),
                             QObject* parent = nullptr);

    // A notification service is on the bus.
    bool isAvailable() const;
    // Shows the caller; `canAnswer` offers "Annehmen".
    void showIncomingCall(const QString& name, const QString& number, bool canAnswer);
    // The call ended or was taken: its notification goes.
    void closeIncomingCall();

Q_SIGNALS:
    // "Annehmen" was chosen on the notification of the current call.
    void answerRequested();

private Q_SLOTS:
    void actionInvoked(uint id, const QString& key);
    void notificationClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    uint m_id = 0;          // the notification shown, 0: none
    bool m_pending = false; // a Notify call has not answered yet
    bool m_closeWhenShown = false;
};

} // namespace qvn

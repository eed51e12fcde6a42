#pragma once

#include "PrivateSessionBus.h"

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

namespace qvn::test {

// A desktop's notification service on a session bus of the test's own: start() runs a
// dbus-daemon and registers the service there; every call is noted.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        uint replaces;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };
    // Empty when the bus runs and the service is registered; else why not.
    QString start();
    QString busAddress() const { return m_bus.address(); }
    // A connection of its own to the test's bus, for the program's side.
    QDBusConnection connect(const QString& name) const;
    // Emits ActionInvoked as a user's click on a notification's button does.
    void invoke(uint id, const QString& key);

    QList<Shown> shown;
    QList<uint> closed;
    uint nextId = 40;

public Q_SLOTS:
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints,
                int timeout);
    void CloseNotification(uint id);
    QStringList GetCapabilities();

private:
    PrivateSessionBus m_bus;
};

} // namespace qvn::test

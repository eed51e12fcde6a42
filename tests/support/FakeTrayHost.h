#pragma once

#include "PrivateSessionBus.h"

#include <QDBusMessage>
#include <QMutex>
#include <QObject>
#include <QThread>

namespace qvn::test {

// The watcher a panel registers on the bus. It answers on a thread of its own, since the tray
// icon of the program under test asks it with blocking calls from the GUI thread.
class TrayWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
public:
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QString lastItem() const;

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message);
    void RegisterStatusNotifierHost(const QString& service);

private:
    mutable QMutex m_lock;
    QString m_item;
};

// A panel's tray (StatusNotifierWatcher with a host) on a session bus of the test's own: a
// program on that bus shows its tray icon here, and the test clicks the icon's menu items over
// D-Bus as the panel does for the user.
class FakeTrayHost {
public:
    ~FakeTrayHost();

    // Empty when the bus runs and the watcher is registered; else why not.
    QString start();
    QString busAddress() const { return m_bus.address(); }
    // The bus name of the tray icon that registered last; empty before.
    QString itemService() const { return m_watcher ? m_watcher->lastItem() : QString(); }
    // Clicks the icon's menu item labelled `label` (mnemonic marks ignored); false without it.
    bool clickMenuItem(const QString& label);

private:
    QDBusConnection connection() const;

    PrivateSessionBus m_bus;
    QThread m_thread;
    // lives on m_thread and is freed there when it ends
    TrayWatcher* m_watcher = nullptr;
};

} // namespace qvn::test

#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>

namespace qvn::test {

// A session bus of the test's own: a dbus-daemon that lives as long as this object.
class PrivateSessionBus {
public:
    ~PrivateSessionBus();

    // Empty when the bus runs; else why not.
    QString start();
    QString address() const { return m_address; }
    // A connection of its own to the bus, under `name`.
    QDBusConnection connect(const QString& name) const;

private:
    QProcess m_daemon;
    QString m_address;
};

} // namespace qvn::test

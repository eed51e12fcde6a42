#pragma once

#include "PrivateSessionBus.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QMap>

namespace qvn::test {

// The desktop portal's GlobalShortcuts interface on a session bus of the test's own, answering
// as `mode` says: as a portal that binds what it is asked for (giving each shortcut the key
// in `triggers`, else the one preferred), one that offers no GlobalShortcuts, one that never
// answers, or one where the user refuses the shortcuts.
class FakeShortcutPortal : public QDBusVirtualObject {
    Q_OBJECT
public:
    enum class Mode { Binds, NoInterface, Silent, Refuses };

    explicit FakeShortcutPortal(Mode mode)
        : m_mode(mode) {}
    // Empty when the bus runs and the portal is registered; else why not.
    QString start();
    QString busAddress() const { return m_bus.address(); }

    // The desktop's key press on shortcut `id` of the session (of Quorvin's, when empty).
    void activate(const QString& id, const QString& session = {});
    // The portal ends the session, as when the user withdraws the shortcuts.
    void closeSession();

    QMap<QString, QString> triggers;    // shortcut id → the key the desktop gives it
    QMap<QString, QString> lastBinding; // shortcut id → the preferred key last asked for
    int bindings = 0;
    QString session;
    bool sessionClosedByClient = false;

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    QString introspect(const QString&) const override { return {}; }

private:
    void answer(const QDBusMessage& call, const QString& token, uint response,
                const QVariantMap& results);
    QDBusConnection side() const;

    Mode m_mode;
    PrivateSessionBus m_bus;
};

} // namespace qvn::test

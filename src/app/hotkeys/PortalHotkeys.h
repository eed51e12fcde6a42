#pragma once

#include "app/hotkeys/GlobalHotkeys.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QMap>
#include <QTimer>

namespace qvn {

// One shortcut as the portal's GlobalShortcuts interface speaks of it: (sa{sv}).
struct PortalShortcut {
    QString id;
    QVariantMap properties; // "description", "preferred_trigger"; in answers "trigger_description"
};
QDBusArgument& operator<<(QDBusArgument& out, const PortalShortcut& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& in, PortalShortcut& shortcut);

// Global hotkeys through the XDG desktop portal's GlobalShortcuts interface, the desktop's own
// way on Wayland: one session of the portal holds Quorvin's shortcuts ("dial", "alarm"), and the
// desktop (often after asking the user) decides their keys. Everything goes out asynchronously;
// the portal answers through Request objects. Where the portal offers no GlobalShortcuts, does
// not answer within `deadlineMs`, refuses the shortcuts or ends the session, the keys go to
// `fallback` (kglobalaccel or nothing) and the state says why.
//
// `activated` comes on the portal's Activated, the key's press: nothing here fakes keys, so the
// release need not be awaited.
class PortalHotkeys : public GlobalHotkeys {
    Q_OBJECT
public:
    // From NotOffered on the portal is given up and the keys are the fallback's.
    enum class State { Asking, AwaitingUser, Bound, NotOffered, NoAnswer, Denied, Closed };

    static constexpr int DefaultDeadlineMs = 5000;

    PortalHotkeys(QDBusConnection bus, std::unique_ptr<GlobalHotkeys> fallback,
                  int deadlineMs = DefaultDeadlineMs, QObject* parent = nullptr);
    ~PortalHotkeys() override;

    bool registerKey(int id, int virtualKey) override;
    void unregisterKey(int id) override;
    QString unavailableReason() const override;
    QString serviceState() const override;

    State state() const { return m_state; }

private Q_SLOTS:
    void requestAnswered(uint response, const QVariantMap& results, const QDBusMessage& message);
    void shortcutActivated(const QDBusObjectPath& session, const QString& shortcut, qulonglong,
                           const QVariantMap&);
    void sessionClosed(const QVariantMap&);

private:
    using Answer = void (PortalHotkeys::*)(uint response, const QVariantMap& results);

    void askVersion();
    void createSession();
    void sessionCreated(uint response, const QVariantMap& results);
    void bind();
    void bound(uint response, const QVariantMap& results);
    void request(const QString& method, QVariantList arguments, QVariantMap options, Answer answer);
    void giveUp(State why);
    void setState(State state);
    QString token();
    QString shortcutId(int id) const;

    QDBusConnection m_bus;
    std::unique_ptr<GlobalHotkeys> m_fallback;
    QTimer m_deadline;
    QMap<int, int> m_keys;           // id → virtual key, as asked for
    QMap<QString, Answer> m_pending; // request object → what its Response means
    QString m_session;
    QMap<QString, QString> m_triggers; // shortcut id → the key the desktop gave it
    bool m_binding = false;
    bool m_bindAgain = false;
    int m_tokens = 0;
    State m_state = State::Asking;
};

} // namespace qvn

Q_DECLARE_METATYPE(qvn::PortalShortcut)

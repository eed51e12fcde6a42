#pragma once

#include "app/hotkeys/GlobalHotkeys.h"

#include <QDBusConnection>
#include <QHash>

namespace qvn {

// Global hotkeys through KDE's global shortcut service (`org.kde.kglobalaccel` on the session
// bus), which holds the keys on a Plasma desktop, on Wayland too. Quorvin is its component
// "quorvin"; each key id is one action there. The calls go out without waiting: a key the
// service cannot give simply does not work, as a key another program holds. `activated` comes on
// the key's release.
class KGlobalAccelHotkeys : public GlobalHotkeys {
    Q_OBJECT
public:
    explicit KGlobalAccelHotkeys(QDBusConnection bus, QObject* parent = nullptr);

    // The service runs on `bus`.
    static bool isRunning(const QDBusConnection& bus);

    bool registerKey(int id, int virtualKey) override;
    void unregisterKey(int id) override;

private Q_SLOTS:
    void released(const QString& component, const QString& action, qlonglong timestamp);

private:
    QStringList actionId(int id) const;
    void call(const QString& method, const QVariantList& arguments);

    QDBusConnection m_bus;
    QHash<int, int> m_keys; // id → virtual key, while registered
};

} // namespace qvn

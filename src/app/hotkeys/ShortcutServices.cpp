/*
 * Finds out over D-Bus which global shortcut services the desktop has and words the result for the
 * user. A probe sends two calls at once and returns; their handlers run later from the event loop,
 * store what they learned in the members and count down, and the last one reports both results
 * together. Without a bus connection the report comes at once.
 */
#include "app/hotkeys/ShortcutServices.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace qvn {

namespace {
// Limit for each call; when it runs out the reply is an error, so the countdown still reaches
// zero.
constexpr int AnswerMs = 3000;
} // namespace

ShortcutServices::ShortcutServices(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(bus) {}

void ShortcutServices::probe() {
    m_portalVersion = 0;
    m_kglobalaccel = false;
    if (!m_bus.isConnected()) {
        // Emitted before probe returns, so a receiver has to be connected before the call.
        Q_EMIT found(0, false);
        return;
    }
    QDBusMessage portal = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"),
        QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    portal << QStringLiteral("org.freedesktop.portal.GlobalShortcuts") << QStringLiteral("version");
    QDBusMessage kde = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    // The bus itself answers this, so asking does not start kglobalaccel.
    kde << QStringLiteral("org.kde.kglobalaccel");
    m_waiting = 2;
    auto* portalWatch = new QDBusPendingCallWatcher(m_bus.asyncCall(portal, AnswerMs), this);
    connect(portalWatch, &QDBusPendingCallWatcher::finished, this, [this](auto* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *w;
        // An error, such as from a portal without the interface, leaves the 0 set by probe.
        if (!reply.isError())
            m_portalVersion = reply.value().variant().toInt();
        answered();
    });
    auto* kdeWatch = new QDBusPendingCallWatcher(m_bus.asyncCall(kde, AnswerMs), this);
    connect(kdeWatch, &QDBusPendingCallWatcher::finished, this, [this](auto* w) {
        w->deleteLater();
        const QDBusPendingReply<bool> reply = *w;
        m_kglobalaccel = !reply.isError() && reply.value();
        answered();
    });
}

void ShortcutServices::answered() {
    // The answers may come in either order: 2 becomes 1 with the first and 0 with the second.
    if (--m_waiting == 0)
        Q_EMIT found(m_portalVersion, m_kglobalaccel);
}

QString ShortcutServices::describe(int portalVersion, bool kglobalaccel) {
    // The two findings are independent: (1, false) names version 1, then says that kglobalaccel is
    // not running.
    QString text =
        portalVersion > 0
            ? QStringLiteral("Das XDG-Desktop-Portal bietet globale Tastenkürzel an "
                             "(GlobalShortcuts, Version %1); auf einer Wayland-Sitzung meldet "
                             "Quorvin Wähltaste und Alarmtaste dort an.")
                  .arg(portalVersion)
            : QStringLiteral("Das XDG-Desktop-Portal bietet hier keine globalen Tastenkürzel an "
                             "(keine Schnittstelle GlobalShortcuts).");
    text += QLatin1Char(' ');
    text += kglobalaccel ? QStringLiteral("Der KDE-Dienst für globale Kurzbefehle "
                                          "(kglobalaccel) läuft; auf einer Wayland-Sitzung "
                                          "meldet Quorvin die Tasten dort an, wo das Portal "
                                          "sie nicht annimmt.")
                         : QStringLiteral("Der KDE-Dienst für globale Kurzbefehle (kglobalaccel) "
                                          "läuft nicht.");
    return text;
}

} // namespace qvn

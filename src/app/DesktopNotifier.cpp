/*
 * Shows an incoming call through asynchronous D-Bus calls and turns the server's signals back into
 * a Qt signal. The reply to Notify supplies the id that replacing, closing and matching signals
 * depend on. A close request that comes before this reply is only noted, and the reply handler
 * carries it out.
 */
#include "app/DesktopNotifier.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace qvn {

namespace {
const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
const QString AnswerKey = QStringLiteral("answer");

QDBusMessage call(const QString& method) {
    return QDBusMessage::createMethodCall(Service, Path, Interface, method);
}
} // namespace

DesktopNotifier::DesktopNotifier(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(bus) {
    // With an empty service name the sender is not filtered, and signals about other programs'
    // notifications arrive too. The slots therefore compare ids.
    m_bus.connect(QString(), Path, Interface, QStringLiteral("ActionInvoked"), this,
                  SLOT(actionInvoked(uint, QString)));
    m_bus.connect(QString(), Path, Interface, QStringLiteral("NotificationClosed"), this,
                  SLOT(notificationClosed(uint, uint)));
}

bool DesktopNotifier::isAvailable() const {
    return m_bus.isConnected() && m_bus.interface() &&
           m_bus.interface()->isServiceRegistered(Service).value();
}

void DesktopNotifier::showIncomingCall(const QString& name, const QString& number, bool canAnswer) {
    if (!m_bus.isConnected())
        return;
    // Servers may read the body as markup: the caller's texts are shown, never interpreted.
    const QString caller = name.trimmed().isEmpty() ? number : name;
    // A blank name puts the number into the title, and the body stays empty so that it is not
    // shown twice.
    QString body = number.toHtmlEscaped();
    if (caller == number)
        body.clear();
    QDBusMessage notify = call(QStringLiteral("Notify"));
    // Actions are pairs of key and label; the key is what comes back in ActionInvoked.
    const QStringList actions =
        canAnswer ? QStringList{AnswerKey, QStringLiteral("Annehmen")} : QStringList{};
    // The urgency hint has to travel as a byte, hence uchar: a plain int would be sent as a 32-bit
    // integer.
    const QVariantMap hints{
        {QStringLiteral("urgency"), QVariant::fromValue(uchar(2))},
        {QStringLiteral("category"), QStringLiteral("call.incoming")},
        {QStringLiteral("desktop-entry"), QStringLiteral("de.holmbrek.Quorvin")}};
    // m_id goes in as the id to replace, and 0 asks for a new notification. The last 0 means that
    // the notification does not expire by itself.
    notify << QStringLiteral("Quorvin") << m_id << QStringLiteral("de.holmbrek.Quorvin")
           << QStringLiteral("Anruf von %1").arg(caller) << body << actions << hints << int(0);
    m_pending = true;
    m_closeWhenShown = false;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(notify), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        m_pending = false;
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError())
            return;
        m_id = reply.value();
        if (m_closeWhenShown)
            closeIncomingCall();
    });
}

void DesktopNotifier::closeIncomingCall() {
    if (m_pending) {
        m_closeWhenShown = true;
        return;
    }
    if (m_id == 0)
        return;
    QDBusMessage close = call(QStringLiteral("CloseNotification"));
    close << m_id;
    m_bus.asyncCall(close);
    // The id is dropped without waiting for the server, so a late click on the closed notification
    // no longer matches.
    m_id = 0;
}

void DesktopNotifier::actionInvoked(uint id, const QString& key) {
    // With nothing shown m_id is 0, so a signal carrying id 0 has to be excluded separately.
    if (id == m_id && id != 0 && key == AnswerKey)
        Q_EMIT answerRequested();
}

void DesktopNotifier::notificationClosed(uint id, uint) {
    if (id == m_id)
        m_id = 0;
}

} // namespace qvn

/*
 * Plays the portal's side of the D-Bus conversation for a test. Calls arrive in handleMessage,
 * which picks the reply by interface, method and m_mode; answer() then sends the portal's two-step
 * reply, a request path followed by a Response signal. What the client asked for is kept in
 * session, bindings and lastBinding for the test to compare. start() must succeed first, and
 * activate() without a session of its own and closeSession() need the path that CreateSession
 * stores.
 */
#include "FakeShortcutPortal.h"

#include "app/hotkeys/PortalHotkeys.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace qvn::test {

namespace {
const QString DesktopPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString Interface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// For a received call, service() is the sender's unique name. ":1.42" loses its colon and becomes
// "1_42", since an object path element can hold neither colon nor dot.
QString senderPart(const QDBusMessage& call) {
    return call.service().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
}
} // namespace

QString FakeShortcutPortal::start() {
    // Both types must be known to Qt D-Bus before a shortcut list is read from a call or put in a
    // reply.
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    if (const QString problem = m_bus.start(); !problem.isEmpty())
        return problem;
    QDBusConnection bus = side();
    // SubPath brings calls on the session paths below DesktopPath here too, Close among them. The
    // object is registered before the name, so a client that sees the name finds the object ready.
    if (!bus.registerVirtualObject(DesktopPath, this, QDBusConnection::SubPath) ||
        !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")))
        return QStringLiteral("cannot register the portal");
    return {};
}

QDBusConnection FakeShortcutPortal::side() const {
    // The address is part of the connection name, so portals on different buses use different
    // names.
    return m_bus.connect(QStringLiteral("portal on ") + m_bus.address());
}

void FakeShortcutPortal::answer(const QDBusMessage& call, const QString& token, uint response,
                                const QVariantMap& results) {
    // Sender ":1.42" with token "t1" gives ".../request/1_42/t1". The client can work out this
    // path itself and listen there before the answer comes.
    const QString request =
        DesktopPath + QStringLiteral("/request/") + senderPart(call) + QLatin1Char('/') + token;
    side().send(call.createReply(QVariant::fromValue(QDBusObjectPath(request))));
    // Sent after the reply and to the caller alone; results travel only in this signal, the reply
    // carries just the path.
    QDBusMessage signal = QDBusMessage::createTargetedSignal(
        call.service(), request, QStringLiteral("org.freedesktop.portal.Request"),
        QStringLiteral("Response"));
    signal << response << results;
    side().send(signal);
}

bool FakeShortcutPortal::handleMessage(const QDBusMessage& call, const QDBusConnection&) {
    // True claims the call, so Qt sends no error of its own and the caller is left to its timeout.
    if (m_mode == Mode::Silent)
        return true; // never a reply
    const QString method = call.member();
    if (call.interface() == QLatin1String("org.freedesktop.DBus.Properties")) {
        // The first argument names the interface asked about; value(0) gives an invalid variant,
        // hence an empty name, when there is none.
        if (m_mode == Mode::NoInterface || call.arguments().value(0).toString() != Interface)
            side().send(call.createErrorReply(QDBusError::InvalidArgs, "No such interface"));
        else
            side().send(call.createReply(QVariant::fromValue(QDBusVariant(uint(1)))));
        return true;
    }
    if (call.interface() == QLatin1String("org.freedesktop.portal.Session") &&
        method == QLatin1String("Close")) {
        // True only when the path closed is that of the latest session created.
        sessionClosedByClient = call.path() == session;
        side().send(call.createReply());
        return true;
    }
    // False leaves the call unhandled, and Qt answers it with an error.
    if (call.interface() != Interface || m_mode == Mode::NoInterface)
        return false;
    // Both methods handled below carry their options as the last argument, whatever comes before
    // it.
    const QVariantMap options = qdbus_cast<QVariantMap>(call.arguments().constLast());
    const QString token = options.value(QStringLiteral("handle_token")).toString();
    if (method == QLatin1String("CreateSession")) {
        // Stored before the answer goes out, so the path is there by the time the client learns of
        // its session.
        session = DesktopPath + QStringLiteral("/session/") + senderPart(call) + QLatin1Char('/') +
                  options.value(QStringLiteral("session_handle_token")).toString();
        answer(call, token, 0, {{QStringLiteral("session_handle"), session}});
    } else if (method == QLatin1String("BindShortcuts")) {
        // Counted and recorded in every mode that gets this far, a refusal included. The map is
        // cleared first, so it shows the last request alone and not a sum of several.
        ++bindings;
        lastBinding.clear();
        QList<PortalShortcut> given;
        for (const PortalShortcut& asked :
             qdbus_cast<QList<PortalShortcut>>(call.arguments().at(1))) {
            const QString preferred =
                asked.properties.value(QStringLiteral("preferred_trigger")).toString();
            lastBinding.insert(asked.id, preferred);
            // The key in triggers wins over the preferred one: "dial" asking for F8 with "Strg+F8"
            // entered gets "Strg+F8", while "alarm" without an entry keeps its F11.
            given.append(
                {asked.id,
                 {{QStringLiteral("description"),
                   asked.properties.value(QStringLiteral("description"))},
                  {QStringLiteral("trigger_description"), triggers.value(asked.id, preferred)}}});
        }
        if (m_mode == Mode::Refuses)
            answer(call, token, 1, {});
        else
            answer(call, token, 0, {{QStringLiteral("shortcuts"), QVariant::fromValue(given)}});
    } else {
        return false;
    }
    return true;
}

void FakeShortcutPortal::activate(const QString& id, const QString& of) {
    QDBusMessage signal =
        QDBusMessage::createSignal(DesktopPath, Interface, QStringLiteral("Activated"));
    // Broadcast to whoever listens, so a foreign session path in `of` shows whether the client
    // ignores presses that are not its own.
    signal << QVariant::fromValue(QDBusObjectPath(of.isEmpty() ? session : of)) << id
           << qulonglong(0) << QVariantMap();
    side().send(signal);
}

void FakeShortcutPortal::closeSession() {
    // The signal comes from the session's own path. The session member keeps its value, so a test
    // can still send a late press for the closed session.
    QDBusMessage signal = QDBusMessage::createSignal(
        session, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Closed"));
    signal << QVariantMap();
    side().send(signal);
}

} // namespace qvn::test

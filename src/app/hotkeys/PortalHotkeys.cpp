/*
 * Obtains function keys from the desktop portal in a chain of asynchronous D-Bus steps and turns
 * to a fallback when the chain breaks. The constructor asks for the interface's version, a usable
 * answer leads to createSession(), its response to bind(), and activations come back through
 * shortcutActivated(). m_keys holds the wanted keys all along, so keys registered before the
 * session exists are bound once it does, and giveUp() can pass the same set to the fallback.
 * m_state decides who serves the keys: from State::NotOffered on, registerKey() and
 * unregisterKey() go to the fallback.
 */
#include "app/hotkeys/PortalHotkeys.h"

#include "app/HotkeyBinding.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace qvn {

namespace {
const QString Service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString DesktopPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString Interface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString SessionInterface = QStringLiteral("org.freedesktop.portal.Session");
constexpr int VkF1 = 112;
constexpr int VkF12 = 123;
constexpr uint Success = 0;

// The code 119 gives 119 - 112 + 1 = 8, so "F8".
QString keyName(int virtualKey) {
    return QStringLiteral("F%1").arg(virtualKey - VkF1 + 1);
}

// Tells a portal that stays silent from one that returns an error, so that the user gets the
// fitting text.
bool timedOut(const QDBusError& error) {
    return error.type() == QDBusError::NoReply || error.type() == QDBusError::Timeout ||
           error.type() == QDBusError::TimedOut;
}
} // namespace

// The fields must be written in the order in which operator>> reads them, between the begin and
// end of the structure.
QDBusArgument& operator<<(QDBusArgument& out, const PortalShortcut& shortcut) {
    out.beginStructure();
    out << shortcut.id << shortcut.properties;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, PortalShortcut& shortcut) {
    in.beginStructure();
    in >> shortcut.id >> shortcut.properties;
    in.endStructure();
    return in;
}

PortalHotkeys::PortalHotkeys(QDBusConnection bus, std::unique_ptr<GlobalHotkeys> fallback,
                             int deadlineMs, QObject* parent)
    : GlobalHotkeys(parent)
    , m_bus(bus)
    , m_fallback(std::move(fallback)) {
    // QtDBus can send and read these types only once they are registered, so this must come before
    // bind() puts the list into a call.
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    // Connected from the start, though the fallback gets its first key in giveUp(); listeners need
    // not know which side an activation came from.
    connect(m_fallback.get(), &GlobalHotkeys::activated, this, &GlobalHotkeys::activated);
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(deadlineMs);
    // One deadline covers the version query and the creation of the session together.
    connect(&m_deadline, &QTimer::timeout, this, [this] { giveUp(State::NoAnswer); });
    // every Request object of ours, subscribed before any call so that no answer is missed
    m_bus.connect(Service, QString(), RequestInterface, QStringLiteral("Response"), this,
                  SLOT(requestAnswered(uint, QVariantMap, QDBusMessage)));
    m_bus.connect(Service, DesktopPath, Interface, QStringLiteral("Activated"), this,
                  SLOT(shortcutActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    m_deadline.start();
    askVersion();
}

PortalHotkeys::~PortalHotkeys() {
    // Empty when no session was made or when it has already ended; otherwise the portal is told to
    // close it, without waiting for a reply.
    if (!m_session.isEmpty())
        m_bus.asyncCall(QDBusMessage::createMethodCall(Service, m_session, SessionInterface,
                                                       QStringLiteral("Close")));
}

void PortalHotkeys::askVersion() {
    if (!m_bus.isConnected()) {
        // Put off to the event loop because this runs inside the constructor, where nobody can be
        // connected to serviceStateChanged() yet.
        QTimer::singleShot(0, this, [this] { giveUp(State::NotOffered); });
        return;
    }
    QDBusMessage ask = QDBusMessage::createMethodCall(
        Service, DesktopPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    ask << Interface << QStringLiteral("version");
    auto* watch = new QDBusPendingCallWatcher(m_bus.asyncCall(ask, m_deadline.interval()), this);
    connect(watch, &QDBusPendingCallWatcher::finished, this, [this](auto* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *w;
        // The deadline may have run out first; a late answer must not open a session after the
        // keys have gone to the fallback.
        if (m_state != State::Asking)
            return;
        if (reply.isError())
            giveUp(timedOut(reply.error()) ? State::NoAnswer : State::NotOffered);
        else if (reply.value().variant().toUInt() == 0)
            giveUp(State::NotOffered);
        else
            createSession();
    });
}

// Counting up gives successive requests different object paths, so their answers cannot be mixed
// up.
QString PortalHotkeys::token() {
    return QStringLiteral("quorvin%1").arg(++m_tokens);
}

// A portal call answered by a Response on a Request object whose path follows from our bus name
// and the token we give.
void PortalHotkeys::request(const QString& method, QVariantList arguments, QVariantMap options,
                            Answer answer) {
    const QString handle = token();
    options.insert(QStringLiteral("handle_token"), handle);
    // The portal builds the path from the bus name without its colon and with dots as underscores:
    // ":1.42" and token "quorvin2" give /org/freedesktop/portal/desktop/request/1_42/quorvin2.
    const QString sender = m_bus.baseService().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString path = DesktopPath + QStringLiteral("/request/") + sender + u'/' + handle;
    // Entered before the call goes out, since the Response may arrive ahead of the call's own
    // reply.
    m_pending.insert(path, answer);
    QDBusMessage call = QDBusMessage::createMethodCall(Service, DesktopPath, Interface, method);
    arguments << options;
    call.setArguments(arguments);
    auto* watch = new QDBusPendingCallWatcher(m_bus.asyncCall(call, m_deadline.interval()), this);
    connect(watch, &QDBusPendingCallWatcher::finished, this, [this, path](auto* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        // Gone when the Response was already handled or giveUp() emptied the table; the reply then
        // has nothing left to decide.
        if (!m_pending.contains(path))
            return;
        if (reply.isError()) {
            giveUp(timedOut(reply.error()) ? State::NoAnswer : State::Denied);
        } else if (reply.value().path() != path) {
            // an older portal names the Request object itself
            m_pending.insert(reply.value().path(), m_pending.take(path));
        }
    });
}

void PortalHotkeys::requestAnswered(uint response, const QVariantMap& results,
                                    const QDBusMessage& message) {
    // The subscription names no object path, so the table decides what is ours: an unknown path
    // yields a null pointer and is ignored. take() also makes sure that a second Response for the
    // same path does nothing.
    const Answer answer = m_pending.take(message.path());
    if (answer)
        (this->*answer)(response, results);
}

void PortalHotkeys::createSession() {
    // Two tokens are used here: this one names the session, the one drawn in request() names the
    // Request object.
    request(QStringLiteral("CreateSession"), {},
            {{QStringLiteral("session_handle_token"), token()}}, &PortalHotkeys::sessionCreated);
}

void PortalHotkeys::sessionCreated(uint response, const QVariantMap& results) {
    const QVariant handle = results.value(QStringLiteral("session_handle"));
    // Takes the handle as an object path or as a plain string, whichever type the portal sends.
    m_session = handle.canConvert<QDBusObjectPath>() ? handle.value<QDBusObjectPath>().path()
                                                     : handle.toString();
    if (response != Success || m_session.isEmpty()) {
        // Cleared first so that giveUp() does not send Close for a session that was refused.
        m_session.clear();
        giveUp(State::Denied);
        return;
    }
    // The portal has answered, and what follows may wait for the user, who can take longer than
    // the deadline allows.
    m_deadline.stop();
    m_bus.connect(Service, m_session, SessionInterface, QStringLiteral("Closed"), this,
                  SLOT(sessionClosed(QVariantMap)));
    bind();
}

// bind(), shortcutActivated() and serviceState() must agree on this name, since it is the key for
// matching signals and for looking up m_triggers.
QString PortalHotkeys::shortcutId(int id) const {
    if (id == HotkeyBinding::DialHotkeyId)
        return QStringLiteral("dial");
    if (id == HotkeyBinding::AlarmHotkeyId)
        return QStringLiteral("alarm");
    return QStringLiteral("key-%1").arg(id);
}

// All of Quorvin's keys at once: the portal holds the shortcuts a session bound last.
void PortalHotkeys::bind() {
    // Keys registered this early just wait in m_keys; sessionCreated() calls bind() again.
    if (m_session.isEmpty())
        return;
    // One BindShortcuts runs at a time. Changes made meanwhile only set the flag, so three of them
    // lead to one further call, which bound() makes with the keys as they are then.
    if (m_binding) {
        m_bindAgain = true;
        return;
    }
    QList<PortalShortcut> shortcuts;
    for (auto it = m_keys.cbegin(); it != m_keys.cend(); ++it) {
        const QString description =
            it.key() == HotkeyBinding::DialHotkeyId ? QStringLiteral("Markierte Rufnummer wählen")
            : it.key() == HotkeyBinding::AlarmHotkeyId ? QStringLiteral("Hilfe-Alarm auslösen")
                                                       : QStringLiteral("Taste %1").arg(it.key());
        // The key is a wish: the desktop or the user may assign another one, which comes back as
        // trigger_description.
        shortcuts.append({shortcutId(it.key()),
                          {{QStringLiteral("description"), description},
                           {QStringLiteral("preferred_trigger"), keyName(it.value())}}});
    }
    m_binding = true;
    setState(State::AwaitingUser);
    request(QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(m_session)), QVariant::fromValue(shortcuts),
             QString()},
            {}, &PortalHotkeys::bound);
}

void PortalHotkeys::bound(uint response, const QVariantMap& results) {
    m_binding = false;
    // The portal also reports a non-zero code when the user cancels, so dismissing the dialog
    // counts as a refusal.
    if (response != Success) {
        giveUp(State::Denied);
        return;
    }
    // Old descriptions go first; for a shortcut that the answer leaves out, serviceState() names
    // the key that was asked for.
    m_triggers.clear();
    const auto given = results.value(QStringLiteral("shortcuts"));
    // A list of structures nested in the result map arrives still packed as a QDBusArgument and is
    // read with the operator>> above.
    if (given.canConvert<QDBusArgument>()) {
        QList<PortalShortcut> shortcuts;
        given.value<QDBusArgument>() >> shortcuts;
        for (const PortalShortcut& shortcut : shortcuts)
            m_triggers.insert(
                shortcut.id,
                shortcut.properties.value(QStringLiteral("trigger_description")).toString());
    }
    setState(State::Bound);
    // The flag is reset before bind() runs, so a change during the new request can set it again.
    if (std::exchange(m_bindAgain, false))
        bind();
}

void PortalHotkeys::shortcutActivated(const QDBusObjectPath& session, const QString& shortcut,
                                      qulonglong, const QVariantMap&) {
    // Drops signals of other sessions and those that arrive after our own has ended.
    if (m_session.isEmpty() || session.path() != m_session)
        return;
    for (auto it = m_keys.cbegin(); it != m_keys.cend(); ++it)
        if (shortcutId(it.key()) == shortcut)
            Q_EMIT activated(it.key());
}

void PortalHotkeys::sessionClosed(const QVariantMap&) {
    // The portal has already ended this session; with the path cleared, giveUp() sends no Close
    // for it.
    m_session.clear();
    giveUp(State::Closed);
}

// From here on the keys are the fallback's; the portal is not asked again until the next start.
void PortalHotkeys::giveUp(State why) {
    // The first reason stands, and later timeouts or errors change nothing. The comparison relies
    // on the enum's order: the states in which the portal is still in use must come before
    // NotOffered, those for giving up from there on.
    if (m_state >= State::NotOffered)
        return;
    m_deadline.stop();
    // Responses still on their way then find no entry and cannot revive the portal's side.
    m_pending.clear();
    // std::exchange empties m_session while handing over its path, so the destructor does not
    // close the session a second time.
    if (!m_session.isEmpty())
        m_bus.asyncCall(QDBusMessage::createMethodCall(Service, std::exchange(m_session, {}),
                                                       SessionInterface, QStringLiteral("Close")));
    m_triggers.clear();
    // Set before the keys move, so a listener that asks for unavailableReason() now gets the
    // fallback's answer.
    setState(why);
    for (auto it = m_keys.cbegin(); it != m_keys.cend(); ++it)
        m_fallback->registerKey(it.key(), it.value());
}

void PortalHotkeys::setState(State state) {
    // The old state is not compared: a repeated bind() announces AwaitingUser again, and listeners
    // can refresh their text.
    m_state = state;
    Q_EMIT serviceStateChanged();
}

bool PortalHotkeys::registerKey(int id, int virtualKey) {
    if (m_state >= State::NotOffered) {
        // Here the fallback checks the key, and m_keys records it only if it was accepted.
        if (!m_fallback->registerKey(id, virtualKey))
            return false;
        m_keys.insert(id, virtualKey);
        return true;
    }
    if (virtualKey < VkF1 || virtualKey > VkF12)
        return false;
    // The same id is left out of the check, so it may repeat its key or change to another.
    for (auto it = m_keys.cbegin(); it != m_keys.cend(); ++it)
        if (it.key() != id && it.value() == virtualKey)
            return false;
    m_keys.insert(id, virtualKey);
    // The true that follows means noted, not granted: the portal answers later, and a refusal
    // shows in the state and its signal.
    bind();
    return true;
}

void PortalHotkeys::unregisterKey(int id) {
    if (!m_keys.remove(id))
        return;
    // The fallback can release a single key; on the portal's side bind() sends the set that is
    // left.
    if (m_state >= State::NotOffered)
        m_fallback->unregisterKey(id);
    else
        bind();
}

QString PortalHotkeys::unavailableReason() const {
    // Empty while the portal is still being asked, so nothing is reported as unavailable before
    // the outcome is known.
    return m_state >= State::NotOffered ? m_fallback->unavailableReason() : QString();
}

QString PortalHotkeys::serviceState() const {
    const QString prefix = QStringLiteral("Globale Tastenkürzel über das Portal: ");
    switch (m_state) {
    case State::Asking:
        return prefix + QStringLiteral("Quorvin fragt an …");
    case State::AwaitingUser:
        return prefix + QStringLiteral("angefragt, die Arbeitsumgebung wartet auf Ihre "
                                       "Bestätigung.");
    case State::Bound: {
        QStringList keys;
        for (auto it = m_keys.cbegin(); it != m_keys.cend(); ++it) {
            // What the desktop reported goes before what was asked for: if F8 was requested and
            // the description says "Ctrl+F9", the text shows "Ctrl+F9".
            const QString given = m_triggers.value(shortcutId(it.key()));
            const QString key = given.isEmpty() ? keyName(it.value()) : given;
            keys << (it.key() == HotkeyBinding::AlarmHotkeyId
                         ? QStringLiteral("Alarmtaste %1").arg(key)
                         : QStringLiteral("Wähltaste %1").arg(key));
        }
        return prefix + QStringLiteral("angemeldet (%1).").arg(keys.join(QStringLiteral(", ")));
    }
    case State::NotOffered:
        return prefix + QStringLiteral("hier nicht angeboten.");
    case State::NoAnswer:
        return prefix + QStringLiteral("das Portal antwortet nicht, Quorvin nutzt es bis zum "
                                       "nächsten Start nicht.");
    case State::Denied:
        return prefix + QStringLiteral("die Arbeitsumgebung hat die Tastenkürzel abgelehnt.");
    case State::Closed:
        return prefix + QStringLiteral("das Portal hat die Sitzung beendet, die Tasten wirken "
                                       "dort nicht mehr.");
    }
    return {};
}

} // namespace qvn

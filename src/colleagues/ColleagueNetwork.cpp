/*
 * Keeps a roster of paired colleagues in step with the tethering service and turns string messages
 * into signals and back. Service events enter through the connections made in the constructor:
 * pairing and unpairing change the roster and the stored identifiers, and received strings are
 * split, matched to a roster entry by the sender's identity and handed on by kind. Outgoing
 * messages run over the service's remote profiles, and the store's row for a profile's manager
 * decides who gets call states and alarms. The identity text is the key that roster, store and
 * messages share.
 */
#include "colleagues/ColleagueNetwork.h"

#include "base/AllgProz.h"
#include "base/Prompter.h"
#include "colleagues/ColleagueLog.h"

namespace qvn {

namespace {
// Upper bound for the fields of a message value; the handlers below read at most the third.
constexpr int MaxFields = 5;

// Field numbers count from 1. A field the message does not have reads as empty, so shorter
// messages need no special case.
QString field(const QStringList& fields, int number) {
    return number <= fields.size() ? fields.at(number - 1) : QString();
}

// The extension of an identity text: after the first "-" and its blank.
QString extensionOf(const QString& caption) {
    const qsizetype dash = caption.indexOf(QLatin1Char('-'));
    // For "Anna - 23" the dash is at 5, so the text from 7 on, "23", is the extension. A text
    // without a dash, or with nothing after it, gives an empty string.
    return dash < 0 ? QString() : caption.mid(dash + 2);
}

QString managerText(const ManagerInfo& m) {
    // The three texts are filled in by one arg() call, so a "%2" inside a name stays as it is.
    return QStringLiteral("%1 %2 %3").arg(m.identifier, m.name, m.text);
}
} // namespace

QStringList messageFields(const QString& text, int maxFields) {
    QStringList fields;
    TAllgProz::SplitText(text, QLatin1Char(';'), fields);
    // Surplus fields are dropped, not joined to the last one: "a;b;c" with a limit of 2 gives "a"
    // and "b".
    return fields.mid(0, maxFields);
}

ColleagueNetwork::ColleagueNetwork(std::unique_ptr<TetheringService> service, DbConnection& db,
                                   const QString& identity, const QString& password,
                                   const QString& group, QObject* parent)
    : QObject(parent)
    , m_service(std::move(service))
    , m_store(db)
    , m_identity(identity) {
    // Lets a Colleague travel as a signal argument through queued connections.
    qRegisterMetaType<Colleague>();
    // Identity, password and group are set and the signals connected before autoConnect(), so that
    // pairing starts with the right data and no early event is missed.
    m_service->setText(identity);
    m_service->setPassword(password);
    m_service->setGroup(group);
    connectService();
    m_service->autoConnect();
}

ColleagueNetwork::~ColleagueNetwork() = default;

void ColleagueNetwork::log(const QString& text) {
    // Callers start their text with a blank. It is cut off for the logging category, while the
    // signal passes the text on unchanged.
    qCDebug(lcColleagues).noquote() << text.mid(1);
    Q_EMIT diagnostics(text);
}

void ColleagueNetwork::connectService() {
    TetheringService* s = m_service.get();
    // Most of the handlers only log. Those for pairing, unpairing, errors, lost profiles and
    // received strings do more.
    connect(s, &TetheringService::newManager, this, [this](const ManagerInfo& m) {
        log(QStringLiteral(" NewManager : ") + managerText(m));
    });
    connect(s, &TetheringService::pairedFromLocal, this,
            [this](const ManagerInfo& m) { paired(m, " PairedFromLocal : "); });
    connect(s, &TetheringService::pairedToRemote, this,
            [this](const ManagerInfo& m) { paired(m, " PairedToRemote : "); });
    connect(s, &TetheringService::unpairedManager, this, &ColleagueNetwork::unpaired);
    connect(s, &TetheringService::remoteManagerShutdown, this, [this](const QString& id) {
        log(QStringLiteral(" RemoteManagerShutdown : %1").arg(id));
    });
    connect(s, &TetheringService::authErrorFromLocal, this,
            [this](const QString& id) { log(QStringLiteral(" AuthErrorFromLocal: %1").arg(id)); });
    connect(s, &TetheringService::authErrorFromRemote, this,
            [this](const QString& id) { log(QStringLiteral(" AuthErrorFromRemote: %1").arg(id)); });
    connect(s, &TetheringService::commError, this, [this](const ManagerInfo& m) {
        log(QStringLiteral(" CommError : ") + managerText(m));
    });
    connect(s, &TetheringService::error, this, [this](const QString& text) {
        log(QStringLiteral(" Error: %1").arg(text));
        Q_EMIT serviceError(text);
    });
    connect(s, &TetheringService::endAutoConnect, this,
            [this] { log(QStringLiteral(" EndAutoConnect")); });
    connect(s, &TetheringService::endManagersDiscovery, this,
            [this](const QList<ManagerInfo>& list) {
                log(QStringLiteral(" EndManagerDiscovery InfoList:"));
                for (int i = 0; i < list.size(); ++i)
                    log(QStringLiteral(" [%1] %2").arg(i).arg(managerText(list[i])));
            });
    connect(s, &TetheringService::endProfilesDiscovery, this,
            [this](const QList<ProfileInfo>& list) {
                log(QStringLiteral(" EndProfilesDiscovery InfoList:"));
                for (int i = 0; i < list.size(); ++i)
                    log(QStringLiteral(" [%1] %2").arg(i).arg(list[i].profileIdentifier));
            });
    connect(s, &TetheringService::profileConnected, this, [this](const ProfileInfo& p) {
        log(QStringLiteral(" ConnectProfile: ") + p.profileIdentifier);
    });
    connect(s, &TetheringService::profileDisconnected, this, [this](const ProfileInfo& p) {
        // Only the service's remote profile goes here. The colleague stays in the roster until its
        // manager is unpaired.
        m_service->removeRemoteProfile(p.profileIdentifier);
        log(QStringLiteral(" DisconnectProfile: ") + p.profileIdentifier);
    });
    connect(s, &TetheringService::resourceReceived, this,
            [this](const ProfileInfo&, const QString& description, const QString& value) {
                // The profile is not used: received() finds the sender through the identity in the
                // description.
                guarded([&] { received(description, value); });
            });
}

Colleague* ColleagueNetwork::find(const QString& identity) {
    // The pointer returned leads into m_roster, so it holds only until an entry is added or
    // removed. Identities are unique there, because paired() adds only those it does not find.
    for (Colleague& c : m_roster)
        if (c.identity == identity)
            return &c;
    return nullptr;
}

std::optional<Colleague> ColleagueNetwork::colleague(const QString& identity) const {
    for (const Colleague& c : m_roster)
        if (c.identity == identity)
            return c;
    return std::nullopt;
}

QString ColleagueNetwork::identifierOf(const QString& identity) {
    return m_store.IdentifierOfColleague(identity);
}

void ColleagueNetwork::paired(const ManagerInfo& manager, const char* label) {
    // Counts every pairing event, also that of a colleague already listed, so tags can have gaps:
    // if the first colleague pairs twice, the next new one gets tag 3. A listed colleague keeps
    // its tag.
    ++m_pairingCounter;
    log(QLatin1String(label) + managerText(manager));
    if (!find(manager.text)) {
        m_roster << Colleague{manager.text, m_pairingCounter, PresenceState::Reachable,
                              QStringLiteral("... ist erreichbar")};
        Q_EMIT colleagueJoined(m_roster.last());
    }
    // Stored on every pairing, not just the first, because the send methods look up a colleague's
    // rights by this manager identifier.
    guarded([&] { m_store.StoreColleague(manager.identifier, manager.text); });
}

void ColleagueNetwork::unpaired(const ManagerInfo& manager) {
    log(QStringLiteral(" UnPairManager : ") + managerText(manager));
    if (manager.text.isEmpty())
        return;
    if (const Colleague* leaving = find(manager.text)) {
        // The copy outlives the roster entry: the signal and the comparison during the removal
        // both need the identity while entries are being moved or destroyed.
        const Colleague gone = *leaving;
        Q_EMIT colleagueLeaving(gone);
        m_roster.removeIf([&](const Colleague& c) { return c.identity == gone.identity; });
    }
    // Runs for a manager that was not in the roster too, so that no identifier of an ended pairing
    // stays in the store.
    guarded([&] { m_store.ClearIdentifierOf(manager.text); });
}

void ColleagueNetwork::sendTo(const ProfileInfo& profile, const QString& description,
                              const QString& value) {
    // Catches nothing itself; an exception from the service ends the caller's loop over the
    // profiles.
    log(QStringLiteral(" Sende an MID: ") + profile.managerIdentifier);
    log(QStringLiteral(" Sende an PID: ") + profile.profileIdentifier);
    m_service->sendString(profile, description, value);
}

void ColleagueNetwork::SendCallState(const QString& state, const QString& partner) {
    const QString description = QStringLiteral("CallState;") + m_identity;
    // State "CALL" with partner "030123" gives "CALL;030123". Without a partner the value ends in
    // ";" and the receiver reads an empty second field.
    const QString value = state + QLatin1Char(';') + partner;
    try {
        for (const ProfileInfo& profile : m_service->remoteProfiles()) {
            const std::optional<ColleagueRow> row =
                m_store.rowByIdentifier(profile.managerIdentifier);
            // A profile whose manager has no row in the store is passed over like one without the
            // right.
            if (row && row->callState)
                sendTo(profile, description, value);
        }
    } catch (const std::exception& e) {
        log(QLatin1Char(' ') + QString::fromUtf8(e.what()));
    }
}

void ColleagueNetwork::SendCallStateToAll(const QString& state) {
    try {
        for (const ProfileInfo& profile : m_service->remoteProfiles()) {
            log(QStringLiteral(" Sende an: ") + profile.profileIdentifier);
            // The value is the bare state without a partner field, so the receiver shows its text
            // for an unknown partner.
            m_service->sendString(profile, QStringLiteral("CallState;") + m_identity, state);
        }
    } catch (const std::exception& e) {
        log(QLatin1Char(' ') + QString::fromUtf8(e.what()));
    }
}

void ColleagueNetwork::SendAlarm(const QString& type, const QString& event) {
    // Declared outside the try block so that the recipients reached before an exception are still
    // logged below.
    QStringList recipients;
    try {
        const QString description = QStringLiteral("AlarmState;") + m_identity;
        // The alarm text is read once, before the first send; if that fails, nobody gets the
        // alarm.
        const QString value =
            type + QLatin1Char(';') + event + QLatin1Char(';') + m_store.alarmText(type);
        for (const ProfileInfo& profile : m_service->remoteProfiles()) {
            const std::optional<ColleagueRow> row =
                m_store.rowByIdentifier(profile.managerIdentifier);
            if (!row || !row->mayReceiveAlarm(type))
                continue;
            // Each channel queues what it sends: no pause between the recipients.
            sendTo(profile, description, value);
            // Added only after sendTo() has returned, so a recipient whose send threw does not
            // appear in the log as "Gesendet".
            recipients << row->managerText;
        }
    } catch (const std::exception& e) {
        log(QLatin1Char(' ') + QString::fromUtf8(e.what()));
    }
    if (recipients.isEmpty())
        return;
    try {
        // One call writes the entries for all recipients, and the views are told once afterwards.
        // A failure here is only logged, as the alarm itself is already out.
        m_store.WriteAlarmLogs(type, event, m_identity, recipients, QStringLiteral("Gesendet"));
        Q_EMIT alarmLogChanged();
    } catch (const std::exception& e) {
        log(QLatin1Char(' ') + QString::fromUtf8(e.what()));
    }
}

void ColleagueNetwork::SendAlarmReply(const QString& type, const QString& event,
                                      const QString& target) {
    try {
        const QString description = QStringLiteral("AlarmState;") + m_identity;
        // The closing ";" leaves the alarm text out: the receiver finds two fields and reads the
        // third as empty.
        const QString value = type + QLatin1Char(';') + event + QLatin1Char(';');
        for (const ProfileInfo& profile : m_service->remoteProfiles()) {
            const std::optional<ColleagueRow> row =
                m_store.rowByIdentifier(profile.managerIdentifier);
            // The reply goes to the one colleague whose stored text equals the target. Its right
            // to receive alarms is not asked here, unlike in SendAlarm().
            if (!row || row->managerText != target)
                continue;
            sendTo(profile, description, value);
            WriteAlarmLog(type, event, m_identity, target, QStringLiteral("Gesendet"));
            // Only the first matching profile is served, which keeps it to one message and one log
            // entry. Without a match neither is made.
            return;
        }
    } catch (const std::exception& e) {
        log(QLatin1Char(' ') + QString::fromUtf8(e.what()));
    }
}

void ColleagueNetwork::WriteAlarmLog(const QString& type, const QString& event,
                                     const QString& sender, const QString& recipient,
                                     const QString& direction) {
    // An exception from the store passes to the caller, and alarmLogChanged() is then not emitted.
    m_store.WriteAlarmLog(type, event, sender, recipient, direction);
    Q_EMIT alarmLogChanged();
}

bool ColleagueNetwork::sendChat(const QString& colleagueIdentifier, const QString& text) {
    try {
        for (const ProfileInfo& profile : m_service->remoteProfiles()) {
            // Identifiers are compared without regard to case; the first match gets the text.
            if (profile.managerIdentifier.compare(colleagueIdentifier, Qt::CaseInsensitive) != 0)
                continue;
            log(QStringLiteral(" Sende an: ") + profile.profileIdentifier);
            log(QStringLiteral(" Identifier: ") + profile.managerIdentifier);
            log(QStringLiteral(" Var: ") + colleagueIdentifier);
            // The text is the whole value and is not split by the receiver, so a ";" in a chat
            // line survives.
            m_service->sendString(profile, QStringLiteral("Chat;") + m_identity, text);
            return true;
        }
    } catch (const std::exception& e) {
        log(QLatin1Char(' ') + QString::fromUtf8(e.what()));
    }
    // Reached when no profile matched and also when the send threw.
    return false;
}

void ColleagueNetwork::received(const QString& description, const QString& value) {
    log(QStringLiteral(" RecourceReceived: %1 %2").arg(description, value));
    // For "CallState;Anna - 23" the kind is "CallState" and the sender "Anna - 23".
    const QStringList head = messageFields(description, 2);
    const QString kind = field(head, 1);
    const QString sender = field(head, 2);
    const QStringList fields = messageFields(value, MaxFields);
    Colleague* from = find(sender);
    // A message from an identity that is not in the roster is dropped, whatever its kind.
    if (!from)
        return;
    // Kinds are compared exactly; an unknown kind and an empty chat line have no effect beyond the
    // diagnostics line.
    if (kind == QLatin1String("CallState"))
        receiveCallState(*from, fields);
    else if (kind == QLatin1String("AlarmState"))
        receiveAlarm(*from, fields);
    else if (kind == QLatin1String("Chat") && !value.isEmpty())
        Q_EMIT chatReceived(*from, value);
}

void ColleagueNetwork::receiveCallState(Colleague& colleague, const QStringList& fields) {
    const QString state = field(fields, 1);
    const QString partner = field(fields, 2);
    // Each presence has several spellings. "CS_BUSY;030123" gives InCall with the notes "im
    // Gespräch mit: 030123"; a state not listed here leaves both state and notes as they were.
    if (state == QLatin1String("CS_BUSY") || state == QLatin1String("CONNECT") ||
        state == QLatin1String("BEGIN")) {
        colleague.state = PresenceState::InCall;
        colleague.notes = partner.isEmpty() ? QStringLiteral("... ist im Gespräch")
                                            : QStringLiteral("im Gespräch mit: ") + partner;
    } else if (state == QLatin1String("CS_FREE") || state == QLatin1String("DISCONNECT") ||
               state == QLatin1String("END")) {
        colleague.state = PresenceState::Reachable;
        colleague.notes = QStringLiteral("... ist erreichbar");
    } else if (state == QLatin1String("CALL")) {
        colleague.state = PresenceState::Ringing;
        colleague.notes = partner.isEmpty() ? QStringLiteral("... wird angerufen")
                                            : partner + QStringLiteral(" ruft...");
    }
    // The parameter refers to an entry of m_roster. A copy is emitted, and used afterwards, so
    // that a slot that changes the roster cannot pull it away.
    const Colleague changed = colleague;
    Q_EMIT colleagueChanged(changed);
    // Comes after colleagueChanged(), so directly connected views already know of the ringing when
    // the pop-up is asked for. The right is read from the store at each call.
    if (state == QLatin1String("CALL")) {
        const std::optional<ColleagueRow> row = m_store.rowByText(changed.identity);
        if (row && row->callPopup)
            Q_EMIT callPopupRequested();
    }
}

void ColleagueNetwork::receiveAlarm(Colleague& colleague, const QStringList& fields) {
    const QString type = field(fields, 1);
    const QString event = field(fields, 2);
    const QString text = field(fields, 3);
    // "feuer;Aktiviert" becomes "Alarm: FEUER wurde aktiviert". Only the notes change; the
    // presence state stays.
    colleague.notes = QStringLiteral("Alarm: %1 wurde %2").arg(type.toUpper(), event.toLower());
    const Colleague from = colleague;
    Q_EMIT colleagueChanged(from);
    WriteAlarmLog(type, event, from.identity, m_identity, QStringLiteral("Empfangen"));
    // Any other event, such as one sent back as a reply, ends with the notes and the log entry.
    if (event == QLatin1String("Aktiviert"))
        Q_EMIT alarmRaised(from, type, text, event);
}

void ColleagueNetwork::activate(const QString& identity) {
    const Colleague* picked = find(identity);
    const QString extension = extensionOf(identity);
    // Does nothing for somebody who has left the roster or whose identity text holds no extension.
    if (!picked || extension.isEmpty())
        return;
    // Only a ringing phone is picked up; a colleague in a call is dialled just like a free one.
    if (picked->state == PresenceState::Ringing)
        Q_EMIT pickupRequested(extension);
    else
        Q_EMIT dialRequested(extension);
}

void ColleagueNetwork::connectAll() {
    m_service->autoConnect();
}

void ColleagueNetwork::disconnectAll() {
    // Each manager gets its own guarded() call, whereas unpairAll() calls the service directly.
    for (const ManagerInfo& manager : m_service->pairedManagers())
        guarded([&] { m_service->unpairManager(manager.identifier); });
}

void ColleagueNetwork::unpairAll() {
    // Asks for the list anew on each pass and takes its first entry, so it relies on every
    // unpairManager() call shortening that list. An exception ends the loop and reaches the
    // caller.
    while (!m_service->pairedManagers().isEmpty())
        m_service->unpairManager(m_service->pairedManagers().first().identifier);
}

void ColleagueNetwork::closeForGood() {
    // Unpairing comes first, as each unpaired manager clears just its own identifier; the call
    // after it clears whatever is left in the store.
    unpairAll();
    guarded([&] { m_store.ClearAllIdentifiers(); });
}

} // namespace qvn

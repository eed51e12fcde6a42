#pragma once

#include "colleagues/ColleagueStore.h"
#include "colleagues/peer/TetheringService.h"

#include <QList>
#include <QObject>
#include <memory>
#include <optional>

namespace qvn {

// What a colleague's phone is doing, as its last call state said.
enum class PresenceState { Reachable, InCall, Ringing };

// One paired colleague: its identity text, the number of the pairing that brought it first
// (its windows are named after it) and the state its messages left.
struct Colleague {
    QString identity;
    int tag = 0;
    PresenceState state = PresenceState::Reachable;
    QString notes;
};

// The colleague network over the tethering service: the roster of paired colleagues, the
// messages in and out with their rights, alarms with their replies and their log. Messages
// are strings: description "kind;sender identity", value fields split at ";". Views show what
// it signals and call its methods; it holds no window.
class ColleagueNetwork : public QObject {
    Q_OBJECT
public:
    ColleagueNetwork(std::unique_ptr<TetheringService> service, DbConnection& db,
                     const QString& identity, const QString& password, const QString& group,
                     QObject* parent = nullptr);
    ~ColleagueNetwork() override;

    TetheringService& service() { return *m_service; }
    ColleagueStore& store() { return m_store; }
    const QString& identity() const { return m_identity; }

    // In the order they paired.
    const QList<Colleague>& roster() const { return m_roster; }
    std::optional<Colleague> colleague(const QString& identity) const;
    // The manager identifier of a colleague's running program; empty when it is not known.
    QString identifierOf(const QString& identity);

    void SendCallState(const QString& state, const QString& partner);
    // To every remote profile, without the CallState rights (the diagnostics buttons).
    void SendCallStateToAll(const QString& state);
    void SendAlarm(const QString& type, const QString& event);
    void SendAlarmReply(const QString& type, const QString& event, const QString& target);
    void WriteAlarmLog(const QString& type, const QString& event, const QString& sender,
                       const QString& recipient, const QString& direction);
    // Sends a chat line to the program with this manager identifier; false when it is not
    // connected.
    bool sendChat(const QString& colleagueIdentifier, const QString& text);
    // The user picked a colleague: picks up its ringing phone, else dials it.
    void activate(const QString& identity);

    // The diagnostics buttons.
    void connectAll();
    void disconnectAll();
    void unpairAll();
    // Unpairs everybody and clears the identifiers (the network stops).
    void closeForGood();

Q_SIGNALS:
    // A diagnostics line (its text starts with a blank).
    void diagnostics(const QString& text);
    // The service could not do what it was asked (the settings page shows it).
    void serviceError(const QString& text);
    void colleagueJoined(const qvn::Colleague& colleague);
    // Its state, its notes or only the time of its last message changed.
    void colleagueChanged(const qvn::Colleague& colleague);
    // Emitted before the colleague leaves the roster.
    void colleagueLeaving(const qvn::Colleague& colleague);
    void chatReceived(const qvn::Colleague& from, const QString& text);
    // An alarm was activated at a colleague (or activated again).
    void alarmRaised(const qvn::Colleague& from, const QString& type, const QString& text,
                     const QString& event);
    void dialRequested(const QString& extension);
    void pickupRequested(const QString& extension);
    // A colleague whose pop-up right is set has a ringing phone.
    void callPopupRequested();
    void alarmLogChanged();

private:
    void connectService();
    void paired(const ManagerInfo& manager, const char* label);
    void unpaired(const ManagerInfo& manager);
    void received(const QString& description, const QString& value);
    void receiveCallState(Colleague& colleague, const QStringList& fields);
    void receiveAlarm(Colleague& colleague, const QStringList& fields);
    Colleague* find(const QString& identity);
    void sendTo(const ProfileInfo& profile, const QString& description, const QString& value);
    void log(const QString& text);

    std::unique_ptr<TetheringService> m_service;
    ColleagueStore m_store;
    QString m_identity;
    QList<Colleague> m_roster;
    int m_pairingCounter = 0;
};

// The fields of a message's description or value: split at ";", at most `maxFields`, a single
// trailing ";" adds none. An empty text shows the split's error box and gives no fields.
QStringList messageFields(const QString& text, int maxFields);

} // namespace qvn

Q_DECLARE_METATYPE(qvn::Colleague)
Q_DECLARE_METATYPE(qvn::PresenceState)

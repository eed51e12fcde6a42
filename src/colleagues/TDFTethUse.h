#pragma once

#include "colleagues/ColleagueStore.h"
#include "colleagues/peer/TetheringService.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QAction;
class QListWidgetItem;
class QMenu;

namespace qvn {

class LookupBar;
class PresenceList;
class TDFChat;
class TDFChats;

// The presence panel "Präsenz-Status": it owns the tethering service, shows every paired
// colleague's phone state, sends the own line states and alarms, and receives the colleagues'
// messages. Messages are strings: description "kind;sender identity", value fields split at
// ";". Closing it by the user only docks it back; Tag 1 closes it for good.
class TDFTethUse : public QWidget {
    Q_OBJECT
public:
    TDFTethUse(std::unique_ptr<TetheringService> service, DbConnection& db, const QString& identity,
               const QString& password, const QString& group, QWidget* parent = nullptr);
    ~TDFTethUse() override;

    int Tag = 0;
    PresenceList* AdvSLBPraesenz;
    // The letter bar beside the list; "Lookup-Bar" shows and hides it.
    LookupBar* LookupBarPraesenz;
    QMenu* PopupMenu;
    QAction* PULookupBar;
    QAction* PUDock;

    TetheringService& service() { return *m_service; }
    ColleagueStore& store() { return m_store; }
    const QString& identity() const { return m_identity; }

    void SendCallState(const QString& state, const QString& partner);
    // To every remote profile, without the CallState rights (the diagnostics buttons).
    void SendCallStateToAll(const QString& state);
    void SendAlarm(const QString& type, const QString& event);
    void SendAlarmReply(const QString& type, const QString& event, const QString& target);
    void WriteAlarmLog(const QString& type, const QString& event, const QString& sender,
                       const QString& recipient, const QString& direction);
    void ShowAlarmWindow(int row, const QString& type, const QString& sender, const QString& text,
                         const QString& event);
    void OpenChatWith(int row);
    void ShowChatMessage(int row, const QString& text, const QString& sender);
    void CloseChatOf(int row);
    // The chat host, if it exists.
    TDFChats* chats() const;

    // Unpairs everybody, clears the identifiers and closes the chats (the real close).
    void closeForGood();

Q_SIGNALS:
    // A diagnostics line (its text starts with a blank).
    void diagnostics(const QString& text);
    void dialRequested(const QString& extension);
    void pickupRequested(const QString& extension);
    // A colleague whose pop-up right is set has a ringing phone.
    void callPopupRequested();
    // Closed by the user: the owner docks it back.
    void dockRequested();
    void alarmLogChanged();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void connectService();
    void paired(const ManagerInfo& manager, const char* label);
    void unpaired(const ManagerInfo& manager);
    void received(const ProfileInfo& from, const QString& description, const QString& value);
    void receiveCallState(QListWidgetItem* item, const QString& sender, const QStringList& fields);
    void receiveAlarm(int row, const QString& sender, const QStringList& fields);
    void callPopup(const QString& sender);
    void actOn(int row);
    TDFChat* chatWindow(int row, const QString& identityText, const QString& missingText);
    void sendTo(const ProfileInfo& profile, const QString& description, const QString& value);
    void log(const QString& text) { Q_EMIT diagnostics(text); }

    std::unique_ptr<TetheringService> m_service;
    ColleagueStore m_store;
    QString m_identity;
    int m_pairingCounter = 0;
    int m_cascadeOffset = 1;
    QPointer<TDFChats> m_chats;
};

// The fields of a message's description or value: split at ";", at most `maxFields`, a single
// trailing ";" adds none. An empty text shows the split's error box and gives no fields.
QStringList messageFields(const QString& text, int maxFields);

} // namespace qvn

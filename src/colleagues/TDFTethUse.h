#pragma once

#include "colleagues/ColleagueNetwork.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QAction;
class QMenu;

namespace qvn {

class LookupBar;
class PresenceList;
class TDFAlarme;
class TDFChat;
class TDFChats;

// The presence panel "Präsenz-Status", a view of the colleague network: shows every paired
// colleague's phone state, opens the chats and the windows of received alarms, and hands the
// user's clicks to the network. Closing it by the user only docks it back; Tag 1 closes it
// for good.
class TDFTethUse : public QWidget {
    Q_OBJECT
public:
    explicit TDFTethUse(ColleagueNetwork& network, QWidget* parent = nullptr);
    ~TDFTethUse() override;

    int Tag = 0;
    PresenceList* AdvSLBPraesenz;
    // The letter bar beside the list; "Lookup-Bar" shows and hides it.
    LookupBar* LookupBarPraesenz;
    QMenu* PopupMenu;
    QAction* PULookupBar;
    QAction* PUDock;

    ColleagueNetwork& network() { return m_network; }
    void OpenChatWith(int row);
    // The chat host, if it exists.
    TDFChats* chats() const;

    // Unpairs everybody, clears the identifiers and closes the chats (the real close).
    void closeForGood();

Q_SIGNALS:
    // Closed by the user: the owner docks it back.
    void dockRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void connectNetwork();
    void joined(const Colleague& colleague);
    void changed(const Colleague& colleague);
    void leaving(const Colleague& colleague);
    void showChatMessage(const Colleague& from, const QString& text);
    void showAlarm(const Colleague& from, const QString& type, const QString& text,
                   const QString& event);
    TDFChat* chatWindow(int row, const QString& identityText, const QString& missingText);
    void closeChatOf(int row);

    ColleagueNetwork& m_network;
    int m_cascadeOffset = 1;
    QPointer<TDFChats> m_chats;
    // The open alarm windows by name ("DFAlarme_" type "_" tag): the same alarm refreshes its own.
    QHash<QString, QPointer<TDFAlarme>> m_alarms;
};

} // namespace qvn

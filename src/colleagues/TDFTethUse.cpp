/*
 * Keeps a sorted list of colleagues in step with the network's signals and opens chat and alarm
 * windows from it. Signals carry a Colleague, whose identity finds the row; the tag stored in that
 * row then names the chat window, so later messages reach the same one. The chat host is created
 * at the first chat and held by a guarded pointer, because it deletes itself. Rows shift as
 * colleagues come and go, so a row number is good only for the call at hand.
 */
#include "colleagues/TDFTethUse.h"

#include "base/Prompter.h"
#include "colleagues/LookupBar.h"
#include "colleagues/PresenceList.h"
#include "colleagues/TDFAlarme.h"
#include "colleagues/TDFChat.h"
#include "colleagues/TDFChats.h"
#include "widgets/DialogPlacement.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMenu>

namespace qvn {

namespace {
// Maps a network state to the list's picture. Reachable leaves the switch and shares the final
// return, which also catches a value without a case of its own; a new state therefore shows as
// reachable until it gets a case.
int pictureOf(PresenceState state) {
    switch (state) {
    case PresenceState::InCall:
        return PresenceList::InCall;
    case PresenceState::Ringing:
        return PresenceList::Ringing;
    case PresenceState::Reachable:
        break;
    }
    return PresenceList::Reachable;
}
} // namespace

TDFTethUse::TDFTethUse(ColleagueNetwork& network, QWidget* parent)
    : QWidget(parent)
    , m_network(network) {
    setObjectName(QStringLiteral("DFTethUse"));
    setWindowTitle(QStringLiteral("Präsenz-Status"));
    setWindowFlag(Qt::Tool);
    AdvSLBPraesenz = new PresenceList(this);
    LookupBarPraesenz = new LookupBar(*AdvSLBPraesenz, this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(AdvSLBPraesenz, 1);
    row->addWidget(LookupBarPraesenz);

    PopupMenu = new QMenu(this);
    PULookupBar = PopupMenu->addAction(QStringLiteral("Lookup-Bar"));
    PULookupBar->setCheckable(true);
    PULookupBar->setChecked(true);
    connect(PULookupBar, &QAction::toggled, LookupBarPraesenz, &QWidget::setVisible);
    PUDock = PopupMenu->addAction(QStringLiteral("Dock"));
    PUDock->setVisible(false);
    connect(PUDock, &QAction::triggered, this, &TDFTethUse::dockRequested);
    AdvSLBPraesenz->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(AdvSLBPraesenz, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // Decided at each opening, because the panel can change between docked and floating while
        // the menu object stays the same.
        PUDock->setVisible(isWindow()); // only a floating panel docks
        PopupMenu->popup(AdvSLBPraesenz->mapToGlobal(pos));
    });
    connect(AdvSLBPraesenz, &PresenceList::graphicLeftClicked, this, [this](int row) {
        guarded([&] { m_network.activate(AdvSLBPraesenz->item(row)->text()); });
    });
    connect(AdvSLBPraesenz, &PresenceList::graphicRightClicked, this,
            [this](int row) { OpenChatWith(row); });

    connectNetwork();
    // Colleagues already paired before this panel existed sent their join signal too early for it,
    // so they are entered here through the same path.
    for (const Colleague& colleague : m_network.roster())
        joined(colleague);
    setToolTip(QStringLiteral("Identifier: %1").arg(m_network.service().identifier()));
}

TDFTethUse::~TDFTethUse() = default;

TDFChats* TDFTethUse::chats() const {
    return m_chats;
}

void TDFTethUse::connectNetwork() {
    ColleagueNetwork* n = &m_network;
    connect(n, &ColleagueNetwork::colleagueJoined, this, &TDFTethUse::joined);
    connect(n, &ColleagueNetwork::colleagueChanged, this, &TDFTethUse::changed);
    connect(n, &ColleagueNetwork::colleagueLeaving, this, &TDFTethUse::leaving);
    connect(n, &ColleagueNetwork::chatReceived, this, &TDFTethUse::showChatMessage);
    connect(n, &ColleagueNetwork::alarmRaised, this, &TDFTethUse::showAlarm);
}

void TDFTethUse::joined(const Colleague& colleague) {
    auto* item = new QListWidgetItem(colleague.identity);
    // chatWindow() and closeChatOf() read the tag back from here to build the chat's name, so both
    // must use the same role.
    item->setData(PresenceList::TagRole, colleague.tag);
    AdvSLBPraesenz->setState(item, pictureOf(colleague.state), colleague.notes);
    AdvSLBPraesenz->addItem(item);
    // Adding appends at the end; sorting afterwards may move any row.
    AdvSLBPraesenz->sortItems();
}

void TDFTethUse::changed(const Colleague& colleague) {
    // A colleague without a row gives a negative index, and the change is ignored.
    const int row = AdvSLBPraesenz->rowOf(colleague.identity);
    if (row >= 0)
        AdvSLBPraesenz->setState(AdvSLBPraesenz->item(row), pictureOf(colleague.state),
                                 colleague.notes);
}

void TDFTethUse::leaving(const Colleague& colleague) {
    const int row = AdvSLBPraesenz->rowOf(colleague.identity);
    if (row < 0)
        return;
    // The chat has to be closed while the row still exists, because its name is built from the tag
    // stored there.
    closeChatOf(row);
    // takeItem() hands the item over to the caller, so it must be deleted here.
    delete AdvSLBPraesenz->takeItem(row);
}

void TDFTethUse::showAlarm(const Colleague& from, const QString& type, const QString& text,
                           const QString& event) {
    guarded([&] {
        const QString name = QStringLiteral("DFAlarme_%1_%2").arg(type).arg(from.tag);
        // Gives null both for a name never used and for a window since destroyed; in either case a
        // new window is made and the insert below replaces the stale entry.
        if (TDFAlarme* open = m_alarms.value(name)) {
            open->refresh(event);
            return;
        }
        if (from.identity.isEmpty()) {
            error(QStringLiteral("ManagerText konnte nicht ermittelt werden!"));
            return;
        }
        // the panel's own: it goes when the network stops, and answers while it runs
        auto* window = new TDFAlarme(from.identity, text, event, type, this);
        window->setObjectName(name);
        m_alarms.insert(name, window);
        connect(window, &TDFAlarme::answered, &m_network, &ColleagueNetwork::SendAlarmReply);
        // Starting from 1, the first window is placed at 16,16 and the second at 31,31. A
        // refreshed alarm does not advance the offset.
        m_cascadeOffset += 15;
        moveOnScreen(window, QPoint(m_cascadeOffset, m_cascadeOffset), this);
        window->show();
    });
}

// Returns the colleague's chat, bringing up the existing one or creating it, or null after showing
// missingText when no identifier is found. The row must be valid, as its item is used unchecked.
// Tag 7 gives the name "DFChat_7".
TDFChat* TDFTethUse::chatWindow(int row, const QString& identityText, const QString& missingText) {
    QListWidgetItem* item = AdvSLBPraesenz->item(row);
    const QString name = QStringLiteral("DFChat_%1").arg(item->data(PresenceList::TagRole).toInt());
    if (!m_chats) {
        m_chats = new TDFChats(this);
    }
    m_chats->showHost();
    if (TDFChat* open = m_chats->chat(name)) {
        m_chats->showChat(open);
        return open;
    }
    // Only a new chat needs the lookup; an open one already carries its identifier.
    const QString identifier = m_network.identifierOf(identityText);
    if (identifier.isEmpty()) {
        error(missingText);
        return nullptr;
    }
    auto* chat = new TDFChat(item->text());
    // The name must be set, since TDFChats::chat() finds a conversation by it; without it the next
    // message would open a second window.
    chat->setObjectName(name);
    chat->ColleagueIdentifier = identifier;
    chat->setNetwork(&m_network);
    m_chats->addChat(chat);
    return chat;
}

void TDFTethUse::OpenChatWith(int row) {
    guarded([&] {
        chatWindow(row, AdvSLBPraesenz->item(row)->text(),
                   QStringLiteral("Identifier konnte nicht ermittelt werden!"));
    });
}

void TDFTethUse::showChatMessage(const Colleague& from, const QString& text) {
    guarded([&] {
        const int row = AdvSLBPraesenz->rowOf(from.identity);
        // A message from someone not in the list is dropped without opening a window.
        if (row < 0)
            return;
        if (TDFChat* chat = chatWindow(row, from.identity,
                                       QStringLiteral("Identifier konnte nicht ermittel werden!")))
            chat->AddReceivedLine(text);
    });
}

void TDFTethUse::closeChatOf(int row) {
    if (!m_chats)
        return;
    const QString name = QStringLiteral("DFChat_%1")
                             .arg(AdvSLBPraesenz->item(row)->data(PresenceList::TagRole).toInt());
    if (TDFChat* chat = m_chats->chat(name))
        m_chats->closeChat(chat);
}

void TDFTethUse::closeForGood() {
    // The network closes while m_chats is still set, so leaving() could still find and close a
    // chat during this call.
    m_network.closeForGood();
    if (m_chats) {
        m_chats->closeForGood();
        // The host deletes itself only later, from the event loop. Clearing the pointer now keeps
        // chatWindow() from reusing a host that is on its way out.
        m_chats = nullptr;
    }
}

void TDFTethUse::closeEvent(QCloseEvent* event) {
    if (Tag == 1) {
        closeForGood();
        event->accept();
        return;
    }
    // The close is refused, so the panel stays as it is until the receiver of the signal docks it.
    event->ignore();
    Q_EMIT dockRequested();
}

} // namespace qvn

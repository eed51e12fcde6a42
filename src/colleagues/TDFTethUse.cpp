#include "colleagues/TDFTethUse.h"

#include "base/AllgProz.h"
#include "base/Prompter.h"
#include "colleagues/LookupBar.h"
#include "colleagues/PresenceList.h"
#include "colleagues/TDFAlarme.h"
#include "colleagues/TDFChat.h"
#include "colleagues/TDFChats.h"
#include "widgets/DialogPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMenu>

namespace qvn {

namespace {
constexpr int MaxFields = 5;

QString field(const QStringList& fields, int number) {
    return number <= fields.size() ? fields.at(number - 1) : QString();
}

// The extension of an identity text: after the first "-" and its blank.
QString extensionOf(const QString& caption) {
    const qsizetype dash = caption.indexOf(QLatin1Char('-'));
    return dash < 0 ? QString() : caption.mid(dash + 2);
}
} // namespace

QStringList messageFields(const QString& text, int maxFields) {
    QStringList fields;
    TAllgProz::SplitText(text, QLatin1Char(';'), fields);
    return fields.mid(0, maxFields);
}

TDFTethUse::TDFTethUse(std::unique_ptr<TetheringService> service, DbConnection& db,
                       const QString& identity, const QString& password, const QString& group,
                       QWidget* parent)
    : QWidget(parent)
    , m_service(std::move(service))
    , m_store(db)
    , m_identity(identity) {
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
        PUDock->setVisible(isWindow()); // only a floating panel docks
        PopupMenu->popup(AdvSLBPraesenz->mapToGlobal(pos));
    });
    connect(AdvSLBPraesenz, &PresenceList::graphicLeftClicked, this,
            [this](int row) { guarded([&] { actOn(row); }); });
    connect(AdvSLBPraesenz, &PresenceList::graphicRightClicked, this,
            [this](int row) { OpenChatWith(row); });

    m_service->setText(identity);
    m_service->setPassword(password);
    m_service->setGroup(group);
    connectService();
    setToolTip(QStringLiteral("Identifier: %1").arg(m_service->identifier()));
    m_service->autoConnect();
}

TDFTethUse::~TDFTethUse() = default;

TDFChats* TDFTethUse::chats() const {
    return m_chats;
}

void TDFTethUse::connectService() {
    TetheringService* s = m_service.get();
    const auto three = [](const ManagerInfo& m) {
        return QStringLiteral("%1 %2 %3").arg(m.identifier, m.name, m.text);
    };
    connect(s, &TetheringService::newManager, this,
            [=, this](const ManagerInfo& m) { log(QStringLiteral(" NewManager : ") + three(m)); });
    connect(s, &TetheringService::pairedFromLocal, this,
            [this](const ManagerInfo& m) { paired(m, " PairedFromLocal : "); });
    connect(s, &TetheringService::pairedToRemote, this,
            [this](const ManagerInfo& m) { paired(m, " PairedToRemote : "); });
    connect(s, &TetheringService::unpairedManager, this, &TDFTethUse::unpaired);
    connect(s, &TetheringService::remoteManagerShutdown, this, [this](const QString& id) {
        log(QStringLiteral(" RemoteManagerShutdown : %1").arg(id));
    });
    connect(s, &TetheringService::authErrorFromLocal, this,
            [this](const QString& id) { log(QStringLiteral(" AuthErrorFromLocal: %1").arg(id)); });
    connect(s, &TetheringService::authErrorFromRemote, this,
            [this](const QString& id) { log(QStringLiteral(" AuthErrorFromRemote: %1").arg(id)); });
    connect(s, &TetheringService::commError, this,
            [=, this](const ManagerInfo& m) { log(QStringLiteral(" CommError : ") + three(m)); });
    connect(s, &TetheringService::error, this,
            [this](const QString& text) { log(QStringLiteral(" Error: %1").arg(text)); });
    connect(s, &TetheringService::endAutoConnect, this,
            [this] { log(QStringLiteral(" EndAutoConnect")); });
    connect(s, &TetheringService::endManagersDiscovery, this,
            [=, this](const QList<ManagerInfo>& list) {
                log(QStringLiteral(" EndManagerDiscovery InfoList:"));
                for (int i = 0; i < list.size(); ++i)
                    log(QStringLiteral(" [%1] %2").arg(i).arg(three(list[i])));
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
        m_service->removeRemoteProfile(p.profileIdentifier);
        log(QStringLiteral(" DisconnectProfile: ") + p.profileIdentifier);
    });
    connect(s, &TetheringService::resourceReceived, this,
            [this](const ProfileInfo& from, const QString& description, const QString& value) {
                guarded([&] { received(from, description, value); });
            });
}

void TDFTethUse::paired(const ManagerInfo& manager, const char* label) {
    ++m_pairingCounter;
    log(QLatin1String(label) +
        QStringLiteral("%1 %2 %3").arg(manager.identifier, manager.name, manager.text));
    if (AdvSLBPraesenz->rowOf(manager.text) < 0) {
        auto* item = new QListWidgetItem(manager.text);
        item->setData(PresenceList::TagRole, m_pairingCounter);
        AdvSLBPraesenz->setState(item, PresenceList::Reachable,
                                 QStringLiteral("... ist erreichbar"));
        AdvSLBPraesenz->addItem(item);
        AdvSLBPraesenz->sortItems();
    }
    guarded([&] { m_store.StoreColleague(manager.identifier, manager.text); });
}

void TDFTethUse::unpaired(const ManagerInfo& manager) {
    log(QStringLiteral(" UnPairManager : %1 %2 %3")
            .arg(manager.identifier, manager.name, manager.text));
    if (manager.text.isEmpty())
        return;
    const int row = AdvSLBPraesenz->rowOf(manager.text);
    if (row >= 0) {
        CloseChatOf(row);
        delete AdvSLBPraesenz->takeItem(row);
    }
    guarded([&] { m_store.ClearIdentifierOf(manager.text); });
}

void TDFTethUse::sendTo(const ProfileInfo& profile, const QString& description,
                        const QString& value) {
    log(QStringLiteral(" Sende an MID: ") + profile.managerIdentifier);
    log(QStringLiteral(" Sende an PID: ") + profile.profileIdentifier);
    m_service->sendString(profile, description, value);
}

void TDFTethUse::SendCallState(const QString& state, const QString& partner) {
    const QString description = QStringLiteral("CallState;") + m_identity;
    const QString value = state + QLatin1Char(';') + partner;
    try {
        for (const ProfileInfo& profile : m_service->remoteProfiles()) {
            const std::optional<ColleagueRow> row =
                m_store.rowByIdentifier(profile.managerIdentifier);
            if (row && row->callState)
                sendTo(profile, description, value);
        }
    } catch (const std::exception& e) {
        log(QLatin1Char(' ') + QString::fromUtf8(e.what()));
    }
}

void TDFTethUse::SendCallStateToAll(const QString& state) {
    try {
        for (const ProfileInfo& profile : m_service->remoteProfiles()) {
            log(QStringLiteral(" Sende an: ") + profile.profileIdentifier);
            m_service->sendString(profile, QStringLiteral("CallState;") + m_identity, state);
        }
    } catch (const std::exception& e) {
        log(QLatin1Char(' ') + QString::fromUtf8(e.what()));
    }
}

void TDFTethUse::SendAlarm(const QString& type, const QString& event) {
    try {
        const QString description = QStringLiteral("AlarmState;") + m_identity;
        const QString value =
            type + QLatin1Char(';') + event + QLatin1Char(';') + m_store.alarmText(type);
        for (const ProfileInfo& profile : m_service->remoteProfiles()) {
            const std::optional<ColleagueRow> row =
                m_store.rowByIdentifier(profile.managerIdentifier);
            if (!row || !row->mayReceiveAlarm(type))
                continue;
            sendTo(profile, description, value);
            // Each channel queues what it sends: no pause between the recipients.
            WriteAlarmLog(type, event, m_identity, row->managerText, QStringLiteral("Gesendet"));
        }
    } catch (const std::exception& e) {
        log(QLatin1Char(' ') + QString::fromUtf8(e.what()));
    }
}

void TDFTethUse::SendAlarmReply(const QString& type, const QString& event, const QString& target) {
    try {
        const QString description = QStringLiteral("AlarmState;") + m_identity;
        const QString value = type + QLatin1Char(';') + event + QLatin1Char(';');
        for (const ProfileInfo& profile : m_service->remoteProfiles()) {
            const std::optional<ColleagueRow> row =
                m_store.rowByIdentifier(profile.managerIdentifier);
            if (!row || row->managerText != target)
                continue;
            sendTo(profile, description, value);
            WriteAlarmLog(type, event, m_identity, target, QStringLiteral("Gesendet"));
            return;
        }
    } catch (const std::exception& e) {
        log(QLatin1Char(' ') + QString::fromUtf8(e.what()));
    }
}

void TDFTethUse::WriteAlarmLog(const QString& type, const QString& event, const QString& sender,
                               const QString& recipient, const QString& direction) {
    m_store.WriteAlarmLog(type, event, sender, recipient, direction);
    Q_EMIT alarmLogChanged();
}

void TDFTethUse::received(const ProfileInfo&, const QString& description, const QString& value) {
    log(QStringLiteral(" RecourceReceived: %1 %2").arg(description, value));
    const QStringList head = messageFields(description, 2);
    const QString kind = field(head, 1);
    const QString sender = field(head, 2);
    const QStringList fields = messageFields(value, MaxFields);
    const int row = AdvSLBPraesenz->rowOf(sender);
    if (row < 0)
        return;
    if (kind == QLatin1String("CallState"))
        receiveCallState(AdvSLBPraesenz->item(row), sender, fields);
    else if (kind == QLatin1String("AlarmState"))
        receiveAlarm(row, sender, fields);
    else if (kind == QLatin1String("Chat") && !value.isEmpty())
        ShowChatMessage(row, value, sender);
}

void TDFTethUse::receiveCallState(QListWidgetItem* item, const QString& sender,
                                  const QStringList& fields) {
    const QString state = field(fields, 1);
    const QString partner = field(fields, 2);
    if (state == QLatin1String("CS_BUSY") || state == QLatin1String("CONNECT") ||
        state == QLatin1String("BEGIN")) {
        AdvSLBPraesenz->setState(item, PresenceList::InCall,
                                 partner.isEmpty() ? QStringLiteral("... ist im Gespräch")
                                                   : QStringLiteral("im Gespräch mit: ") + partner);
    } else if (state == QLatin1String("CS_FREE") || state == QLatin1String("DISCONNECT") ||
               state == QLatin1String("END")) {
        AdvSLBPraesenz->setState(item, PresenceList::Reachable,
                                 QStringLiteral("... ist erreichbar"));
    } else if (state == QLatin1String("CALL")) {
        AdvSLBPraesenz->setState(item, PresenceList::Ringing,
                                 partner.isEmpty() ? QStringLiteral("... wird angerufen")
                                                   : partner + QStringLiteral(" ruft..."));
        callPopup(sender);
    } else {
        AdvSLBPraesenz->setNotes(item, item->data(PresenceList::NotesRole).toString());
    }
}

void TDFTethUse::callPopup(const QString& sender) {
    const std::optional<ColleagueRow> row = m_store.rowByText(sender);
    if (row && row->callPopup)
        Q_EMIT callPopupRequested();
}

void TDFTethUse::receiveAlarm(int row, const QString& sender, const QStringList& fields) {
    const QString type = field(fields, 1);
    const QString event = field(fields, 2);
    const QString text = field(fields, 3);
    AdvSLBPraesenz->setNotes(
        AdvSLBPraesenz->item(row),
        QStringLiteral("Alarm: %1 wurde %2").arg(type.toUpper(), event.toLower()));
    WriteAlarmLog(type, event, sender, m_identity, QStringLiteral("Empfangen"));
    if (event == QLatin1String("Aktiviert"))
        ShowAlarmWindow(row, type, sender, text, event);
}

void TDFTethUse::ShowAlarmWindow(int row, const QString& type, const QString& sender,
                                 const QString& text, const QString& event) {
    guarded([&] {
        const QString name =
            QStringLiteral("DFAlarme_%1_%2")
                .arg(type)
                .arg(AdvSLBPraesenz->item(row)->data(PresenceList::TagRole).toInt());
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* open = qobject_cast<TDFAlarme*>(window); open && open->objectName() == name) {
                open->refresh(event);
                return;
            }
        }
        if (sender.isEmpty()) {
            error(QStringLiteral("ManagerText konnte nicht ermittelt werden!"));
            return;
        }
        // the panel's own: it goes when the network stops, and answers while it runs
        auto* window = new TDFAlarme(sender, text, event, type, this);
        window->setObjectName(name);
        connect(window, &TDFAlarme::answered, this, &TDFTethUse::SendAlarmReply);
        m_cascadeOffset += 15;
        moveOnScreen(window, QPoint(m_cascadeOffset, m_cascadeOffset), this);
        window->show();
    });
}

void TDFTethUse::actOn(int row) {
    const QString extension = extensionOf(AdvSLBPraesenz->item(row)->text());
    if (extension.isEmpty())
        return;
    if (AdvSLBPraesenz->item(row)->data(PresenceList::GraphicRole).toInt() == PresenceList::Ringing)
        Q_EMIT pickupRequested(extension);
    else
        Q_EMIT dialRequested(extension);
}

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
    const QString identifier = m_store.IdentifierOfColleague(identityText);
    if (identifier.isEmpty()) {
        error(missingText);
        return nullptr;
    }
    auto* chat = new TDFChat(item->text());
    chat->setObjectName(name);
    chat->ColleagueIdentifier = identifier;
    connect(chat, &TDFChat::diagnostics, this, &TDFTethUse::diagnostics);
    chat->setSender(m_service.get(), m_identity);
    m_chats->addChat(chat);
    return chat;
}

void TDFTethUse::OpenChatWith(int row) {
    guarded([&] {
        chatWindow(row, AdvSLBPraesenz->item(row)->text(),
                   QStringLiteral("Identifier konnte nicht ermittelt werden!"));
    });
}

void TDFTethUse::ShowChatMessage(int row, const QString& text, const QString& sender) {
    guarded([&] {
        if (TDFChat* chat =
                chatWindow(row, sender, QStringLiteral("Identifier konnte nicht ermittel werden!")))
            chat->AddReceivedLine(text);
    });
}

void TDFTethUse::CloseChatOf(int row) {
    if (!m_chats)
        return;
    const QString name = QStringLiteral("DFChat_%1")
                             .arg(AdvSLBPraesenz->item(row)->data(PresenceList::TagRole).toInt());
    if (TDFChat* chat = m_chats->chat(name))
        m_chats->closeChat(chat);
}

void TDFTethUse::closeForGood() {
    while (!m_service->pairedManagers().isEmpty())
        m_service->unpairManager(m_service->pairedManagers().first().identifier);
    guarded([&] { m_store.ClearAllIdentifiers(); });
    if (m_chats) {
        m_chats->closeForGood();
        m_chats = nullptr;
    }
}

void TDFTethUse::closeEvent(QCloseEvent* event) {
    if (Tag == 1) {
        closeForGood();
        event->accept();
        return;
    }
    event->ignore();
    Q_EMIT dockRequested();
}

} // namespace qvn

/*
 * Hosts chat widgets either as tabs or as floating tool windows and moves them between the two.
 * addChat() wires a chat's signals and docks it; from then on dock(), undock() and dropTab() do
 * the moving, and the tab index tells whether a chat is docked. m_chats holds guarded pointers to
 * docked and floating chats alike, so a destroyed chat reads as null and lookups skip it. Tag has
 * to be 1 before close() for the host to delete itself.
 */
#include "colleagues/TDFChats.h"

#include "colleagues/TDFChat.h"

#include <QCloseEvent>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvn {

TDFChats::TDFChats(QWidget* owner)
    : QWidget(owner, Qt::Tool) {
    setObjectName(QStringLiteral("DFChats"));
    setWindowTitle(QStringLiteral("Chats"));
    PCChats = new QTabWidget(this);
    PCChats->setObjectName(QStringLiteral("PCChats"));
    // Qt's tab bar has one row and does not wrap; scrolling keeps the host's size with many
    // conversations, and the page list reaches every one of them in one step.
    PCChats->setUsesScrollButtons(true);
    PCChats->tabBar()->setExpanding(false);
    PageList = new QToolButton(PCChats);
    PageList->setObjectName(QStringLiteral("PageList"));
    PageList->setArrowType(Qt::DownArrow);
    PageList->setAutoRaise(true);
    PageList->setPopupMode(QToolButton::InstantPopup);
    PageList->setMenu(new QMenu(PageList));
    // The menu is filled just as it opens, so tab changes need not keep it current.
    connect(PageList->menu(), &QMenu::aboutToShow, this, &TDFChats::fillPageList);
    PCChats->setCornerWidget(PageList, Qt::TopRightCorner);
    (new QVBoxLayout(this))->addWidget(PCChats);
    connect(PCChats, &QTabWidget::tabBarDoubleClicked, this, [this](int index) {
        if (auto* chat = qobject_cast<TDFChat*>(PCChats->widget(index)))
            undock(chat);
    });
    resize(420, 360);
}

TDFChats::~TDFChats() = default;

void TDFChats::showHost() {
    show();
    raise();
}

TDFChat* TDFChats::chat(const QString& name) const {
    for (const QPointer<TDFChat>& chat : m_chats)
        if (chat && chat->objectName() == name)
            return chat;
    return nullptr;
}

QList<TDFChat*> TDFChats::chatWindows() const {
    QList<TDFChat*> result;
    for (const QPointer<TDFChat>& chat : m_chats)
        if (chat)
            result << chat;
    return result;
}

void TDFChats::addChat(TDFChat* chat) {
    m_chats << chat;
    connect(chat, &TDFChat::dockToggleRequested, this, [this, chat] {
        if (PCChats->indexOf(chat) < 0)
            dock(chat);
        else
            undock(chat);
    });
    connect(chat, &TDFChat::hiddenByUser, this, [this, chat] { dropTab(chat); });
    dock(chat);
}

void TDFChats::dock(TDFChat* chat) {
    chat->setWindowFlag(Qt::Tool, false);
    // Tabs stay sorted by caption.
    int at = 0;
    // With the tabs "Adam" and "Carl", "Bert" stops at index 1 and lands between them. An equal
    // caption goes in front of the existing one.
    while (at < PCChats->count() && PCChats->tabText(at) < chat->windowTitle())
        ++at;
    PCChats->insertTab(at, chat, chat->windowTitle());
    PCChats->setTabToolTip(at, QStringLiteral("Doppelklick zum Abdocken"));
    PCChats->setCurrentIndex(at);
    chat->show();
    showHost();
}

void TDFChats::undock(TDFChat* chat) {
    // The tab goes first, because dropTab() turns the chat into a hidden plain child; the tool
    // window flag set before that would be lost.
    dropTab(chat);
    chat->setParent(this, Qt::Tool);
    chat->show();
}

void TDFChats::showChat(TDFChat* chat) {
    if (PCChats->indexOf(chat) >= 0) {
        PCChats->setCurrentWidget(chat);
        return;
    }
    // A visible floating chat is only raised; a hidden one falls through and is docked again.
    if (chat->isWindow() && chat->parentWidget() == this && !chat->isHidden())
        return chat->raise();
    dock(chat);
}

void TDFChats::fillPageList() {
    QMenu* menu = PageList->menu();
    menu->clear();
    for (int i = 0; i < PCChats->count(); ++i) {
        QAction* page = menu->addAction(PCChats->tabText(i));
        page->setCheckable(true);
        page->setChecked(i == PCChats->currentIndex());
        // Guarded, because the chat may be gone by the time its entry is triggered.
        const QPointer<QWidget> chat = PCChats->widget(i);
        connect(page, &QAction::triggered, this, [this, chat] {
            if (chat)
                PCChats->setCurrentWidget(chat);
        });
    }
}

void TDFChats::dropTab(TDFChat* chat) {
    const int index = PCChats->indexOf(chat);
    if (index < 0)
        return;
    // removeTab() does not delete the page, so the chat lives on, hidden and owned by the host.
    PCChats->removeTab(index);
    chat->hide();
    chat->setParent(this);
    if (PCChats->count() == 0)
        close();
}

void TDFChats::closeChat(TDFChat* chat) {
    dropTab(chat);
    m_chats.removeAll(chat);
    // Must precede close(), since a chat closed with Tag 0 is only hidden.
    chat->Tag = 1;
    chat->close();
}

void TDFChats::closeForGood() {
    // Walks a copy, as closeChat() removes entries from m_chats. Tag is still 0 here, so losing
    // the last tab merely hides the host.
    for (TDFChat* chat : chatWindows())
        closeChat(chat);
    Tag = 1;
    close();
}

void TDFChats::closeEvent(QCloseEvent* event) {
    if (Tag == 1) {
        event->accept();
        deleteLater();
        return;
    }
    event->ignore();
    hide();
}

} // namespace qvn

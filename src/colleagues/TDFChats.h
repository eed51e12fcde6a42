#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QTabWidget;
class QToolButton;

namespace qvn {

class TDFChat;

// The host "Chats": every conversation docks into it as a tab; a double click on a tab
// undocks it into a window of its own, a double click into that window docks it back. When
// the last tab goes, the host hides; Tag 1 closes it with all its conversations for good.
class TDFChats : public QWidget {
    Q_OBJECT
public:
    explicit TDFChats(QWidget* owner);
    ~TDFChats() override;

    int Tag = 0;
    QTabWidget* PCChats;
    // Always shown beside the tabs: a menu of every conversation, the current one checked.
    QToolButton* PageList;

    void showHost();
    TDFChat* chat(const QString& name) const;
    void addChat(TDFChat* chat);
    // Shows a conversation again where it was (tab or own window).
    void showChat(TDFChat* chat);
    void closeChat(TDFChat* chat);
    void closeForGood();
    QList<TDFChat*> chatWindows() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void dock(TDFChat* chat);
    void undock(TDFChat* chat);
    void dropTab(TDFChat* chat);
    void fillPageList();

    QList<QPointer<TDFChat>> m_chats;
};

} // namespace qvn

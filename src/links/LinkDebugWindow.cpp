/*
 * Shows one link's log lines as they arrive. The constructor does all the wiring: the link's log
 * signal feeds the memo directly, and the link's destruction deletes the window. The link's kind
 * decides the names, the title and whether the memo can be cleared by menu.
 */
#include "links/LinkDebugWindow.h"

#include "links/DeviceLink.h"

#include <QAction>
#include <QHideEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace qvn {

LinkDebugWindow::LinkDebugWindow(DeviceLink& link, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_memo(new QPlainTextEdit(this)) {
    const LinkKind kind = link.kind();
    setObjectName(QStringLiteral("LinkDebugWindow") + linkKindName(kind));
    setWindowTitle(QStringLiteral("Link: ") + linkKindName(kind));
    m_memo->setObjectName(QStringLiteral("Memo") + linkKindControlName(kind));
    m_memo->setReadOnly(true);
    if (kind == LinkKind::Stap) {
        // Stap gets no menu at all, not even Qt's standard copy menu, and keeps the memo's default
        // line wrapping.
        m_memo->setContextMenuPolicy(Qt::NoContextMenu);
    } else {
        m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
        addClearMenu();
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_memo);
    resize(420, 480);
    connect(&link, &DeviceLink::logLine, m_memo, &QPlainTextEdit::appendPlainText);
    // At once, not later: a window left over would show a link that is gone.
    connect(&link, &QObject::destroyed, this, [this] { delete this; });
}

void LinkDebugWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Only a hide of the window itself, not of a minimised parent.
    if (!event->spontaneous())
        Q_EMIT hidden();
}

void LinkDebugWindow::addClearMenu() {
    // With this policy Qt builds the menu from the memo's own action list, so adding the action
    // below is enough.
    m_memo->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* clear = new QAction(QStringLiteral("&Löschen"), m_memo);
    clear->setToolTip(QStringLiteral("Debug-Infos löschen"));
    connect(clear, &QAction::triggered, m_memo, &QPlainTextEdit::clear);
    m_memo->addAction(clear);
}

} // namespace qvn

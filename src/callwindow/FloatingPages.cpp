/*
 * Watches the mouse on a tab control's tab bar and turns permitted pages into tool windows. A left
 * press remembers the page under the mouse; a move far enough out of the bar, or a double click,
 * hands it to floatPage(). The page's title travels with it: tab text becomes window title, and
 * dock() turns it back into the tab text. A page has to be registered with allow() before the
 * mouse can detach it.
 */
#include "callwindow/FloatingPages.h"
#include "widgets/DialogPlacement.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>

namespace qvn {

FloatingPages::FloatingPages(QTabWidget* pages)
    : QObject(pages)
    , m_pages(pages)
    , m_tabBar(pages->tabBar()) {
    m_tabBar->installEventFilter(this);
}

void FloatingPages::allow(QWidget* page) {
    if (!m_floatable.contains(page))
        m_floatable << page;
}

// Off the tabs tabAt() gives -1 and widget(-1) null. Null is tested first because the entry of a
// deleted page in m_floatable is null too and would match.
QWidget* FloatingPages::floatablePageAt(const QPoint& pos) const {
    QWidget* page = m_pages->widget(m_pages->tabBar()->tabAt(pos));
    return page && m_floatable.contains(page) ? page : nullptr;
}

void FloatingPages::floatPage(QWidget* page, const QPoint& globalPos) {
    const int index = m_pages->indexOf(page);
    // Not in the control, for example because it already floats: nothing to do.
    if (index < 0)
        return;
    // Read before removeTab(), after which the index belongs to the next tab or to none.
    const QString title = m_pages->tabText(index);
    m_pages->removeTab(index);
    // a tool window of the call window: it stays above it and goes with it
    page->setParent(m_pages->window(), Qt::Tool);
    page->setWindowTitle(title);
    moveOnScreen(page, globalPos, m_pages->window());
    // Needed because setParent() hides the widget; it is placed before it is shown.
    page->show();
    page->activateWindow();
}

void FloatingPages::dock(QWidget* page) {
    if (!page || m_pages->indexOf(page) >= 0)
        return;
    // Drops the tool window flag, so that the page is an ordinary child again when addTab() takes
    // it over.
    page->setWindowFlags(Qt::Widget);
    m_pages->setCurrentIndex(m_pages->addTab(page, page->windowTitle()));
}

bool FloatingPages::eventFilter(QObject* watched, QEvent* event) {
    // the bar's own destruction still sends events, after its tab widget has gone
    if (watched != m_tabBar)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A press with another button, or on a page that may not float, clears what an earlier
        // press left.
        m_pressed = mouse->button() == Qt::LeftButton ? floatablePageAt(mouse->position().toPoint())
                                                      : nullptr;
        m_pressPos = mouse->position().toPoint();
        break;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint pos = mouse->position().toPoint();
        // out of the bar by more than a drag distance: the page comes off
        const int away = QApplication::startDragDistance();
        // With a drag distance of 10 and a bar 30 pixels high, y = 39 still counts as inside and y
        // = 40 detaches the page. Moves inside go on to the tab bar.
        if (m_pressed && (mouse->buttons() & Qt::LeftButton) &&
            !m_pages->tabBar()->rect().adjusted(-away, -away, away, away).contains(pos)) {
            QWidget* page = m_pressed;
            // Cleared first, so that further moves of the same drag do not float the page again.
            m_pressed = nullptr;
            floatPage(page, mouse->globalPosition().toPoint());
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        m_pressed = nullptr;
        break;
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (QWidget* page = floatablePageAt(mouse->position().toPoint())) {
            floatPage(page, mouse->globalPosition().toPoint());
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qvn

/*
 * Chooses the window a dialog belongs to, keeps dialogs above windows that stay on top, and places
 * them on the screen. The stay-on-top hint is given in two ways: keepAboveStayOnTop() sets it on
 * one dialog before it is shown, while keepProgramWindowsAbove() lifts the windows already open
 * and leaves an application-wide event filter behind for those shown later. The placing functions
 * work out a corner and hand it to moveOnScreen(), which fits the frame into the available area
 * before moving the window.
 */
#include "widgets/DialogPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace qvn {

namespace {
bool staysOnTop(const QWidget* window) {
    return window->isVisible() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

// Popups, tool tips and splash screens close by themselves and would take a dialog they own with
// them.
bool isDialogOwner(const QWidget* window) {
    const Qt::WindowType type = window->windowType();
    return window->isWindow() && type != Qt::Popup && type != Qt::ToolTip &&
           type != Qt::SplashScreen;
}

// A window that is not yet shown has no size of its own (its layout decides it first), nor a
// frame: it will get one like its shown owner's.
QSize frameSize(QWidget* window, const QWidget* owner = nullptr) {
    if (window->isVisible())
        return window->frameGeometry().size();
    if (!window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    const bool framed = owner && owner != window && owner->isVisible();
    // A shown owner with a frame of 408 x 330 around a content of 400 x 300 adds 8 x 30.
    const QSize frame = framed ? owner->frameGeometry().size() - owner->size() : QSize(0, 0);
    return window->size() + frame;
}
} // namespace

// A window that was just closed may still count as active until the focus moves on; a
// dialog given to it would go with it.
QWidget* dialogOwnerWindow() {
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        return modal;
    if (QWidget* active = QApplication::activeWindow();
        active && active->isVisible() && isDialogOwner(active))
        return active;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (isDialogOwner(window) && staysOnTop(window))
            return window;
    }
    return nullptr;
}

void attachDialog(QWidget* dialog, QWidget* owner) {
    QWidget* window = owner ? owner->window() : nullptr;
    // setParent() replaces the window flags, so the present ones are passed on; Qt::Window keeps
    // the dialog a window instead of a child drawn inside the owner. It also hides the dialog, so
    // attach before showing.
    if (window && window != dialog && dialog->parentWidget() != window)
        dialog->setParent(window, dialog->windowFlags() | Qt::Window);
    keepAboveStayOnTop(dialog);
}

void keepAboveStayOnTop(QWidget* dialog) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    const bool above = std::any_of(windows.begin(), windows.end(), [dialog](QWidget* window) {
        return window != dialog && isDialogOwner(window) && staysOnTop(window);
    });
    // Changing the flag this way hides a visible window, so call this before the dialog is shown.
    if (above && !dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

namespace {
void liftAbove(QWidget* other) {
    if (other->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        return;
    const Qt::WindowFlags flags = other->windowFlags() | Qt::WindowStaysOnTopHint;
    // This only records the flags in the widget and does not hide it; an existing native window
    // has to be told separately.
    other->overrideWindowFlags(flags);
    if (QWindow* handle = other->windowHandle())
        handle->setFlags(flags);
    other->raise();
}

// Lifts each window of the program as it is shown (before the window system maps it) while
// the window it belongs to is visible and stays on top.
class StayOnTopCompanions : public QObject {
public:
    static constexpr char Name[] = "StayOnTopCompanions";

    // As a child of the window it serves, the filter ends with it, so m_window does not outlive
    // its target.
    explicit StayOnTopCompanions(QWidget* window)
        : QObject(window)
        , m_window(window) {
        setObjectName(Name);
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* other = static_cast<QWidget*>(watched);
            if (other != m_window && isDialogOwner(other) && staysOnTop(m_window))
                liftAbove(other);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_window;
};
} // namespace

void keepProgramWindowsAbove(QWidget* window) {
    for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other != window && other->isVisible() && isDialogOwner(other))
            liftAbove(other);
    }
    const QString name = QString::fromLatin1(StayOnTopCompanions::Name);
    // The named child marks a window that already has its filter, so repeated calls do not stack
    // filters.
    if (!window->findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        new StayOnTopCompanions(window);
}

QRect fittedInto(const QRect& frame, const QRect& area) {
    // Once the size is cut to the area, pulling in one edge cannot push the opposite one out. In
    // an area from x 0 to 999, a frame at 900 that is 300 wide ends at 1199 and moves to 700.
    QRect fitted(frame.topLeft(), frame.size().boundedTo(area.size()));
    if (fitted.right() > area.right())
        fitted.moveRight(area.right());
    if (fitted.bottom() > area.bottom())
        fitted.moveBottom(area.bottom());
    if (fitted.left() < area.left())
        fitted.moveLeft(area.left());
    if (fitted.top() < area.top())
        fitted.moveTop(area.top());
    return fitted;
}

QRect availableScreenArea(const QWidget* window) {
    QScreen* screen = nullptr;
    if (window) {
        // a window that is not shown yet has no screen of its own, only a place
        screen = QGuiApplication::screenAt(window->window()->frameGeometry().center());
        // The middle may lie outside every screen, for instance when the window was dragged mostly
        // off the edge.
        if (!screen)
            screen = window->screen();
    }
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void centreOnScreen(QWidget* dialog, const QWidget* window) {
    const QRect area = availableScreenArea(window ? window : dialog);
    QRect frame(QPoint(), frameSize(dialog));
    frame.moveCenter(area.center());
    moveOnScreen(dialog, frame.topLeft(), window ? window : dialog);
}

void moveOnScreen(QWidget* window, const QPoint& topLeft, const QWidget* owner) {
    if (!owner)
        owner = window->parentWidget() ? window->parentWidget()->window() : window;
    const QRect area = availableScreenArea(owner);
    const QRect frame = fittedInto(QRect(topLeft, frameSize(window, owner->window())), area);
    // For a window, move() sets the corner of the frame, not of the content, which is why the
    // frame was fitted.
    window->move(frame.topLeft());
}

void placeBesideWindow(QWidget* dialog, const QWidget* window) {
    const QRect outer = window->frameGeometry();
    const QRect area = availableScreenArea(window);
    const int width = frameSize(dialog).width();
    QPoint at(outer.left() - 1 - width, outer.top());
    // With the window at x 500 and a dialog 200 wide, the left place is 299 to 498, and column 499
    // stays free. If neither side has room, the left place is kept and moveOnScreen() shifts the
    // dialog into the area, over the window if need be.
    if (at.x() < area.left() && outer.right() + 1 + width <= area.right())
        at.setX(outer.right() + 2);
    moveOnScreen(dialog, at, window);
}

} // namespace qvn

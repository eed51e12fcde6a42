#include "widgets/DialogPlacement.h"

#include <QApplication>
#include <QDialog>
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
    if (window && window != dialog && dialog->parentWidget() != window)
        dialog->setParent(window, dialog->windowFlags() | Qt::Window);
    keepAboveStayOnTop(dialog);
}

void keepAboveStayOnTop(QWidget* dialog) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    const bool above = std::any_of(windows.begin(), windows.end(), [dialog](QWidget* window) {
        return window != dialog && isDialogOwner(window) && staysOnTop(window);
    });
    if (above && !dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

void liftOpenDialogsAbove(const QWidget* window) {
    for (QWidget* dialog : QApplication::topLevelWidgets()) {
        if (dialog == window || !dialog->isVisible() || !qobject_cast<QDialog*>(dialog))
            continue;
        const Qt::WindowFlags flags = dialog->windowFlags() | Qt::WindowStaysOnTopHint;
        dialog->overrideWindowFlags(flags);
        if (QWindow* handle = dialog->windowHandle())
            handle->setFlags(flags);
        dialog->raise();
    }
}

QRect fittedInto(const QRect& frame, const QRect& area) {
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
    window->move(frame.topLeft());
}

void placeBesideWindow(QWidget* dialog, const QWidget* window) {
    const QRect outer = window->frameGeometry();
    const QRect area = availableScreenArea(window);
    const int width = frameSize(dialog).width();
    QPoint at(outer.left() - 1 - width, outer.top());
    if (at.x() < area.left() && outer.right() + 1 + width <= area.right())
        at.setX(outer.right() + 2);
    moveOnScreen(dialog, at, window);
}

} // namespace qvn

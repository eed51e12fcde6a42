/*
 * Runs a request at once, or holds it while a modal dialog is open. An event filter on that dialog
 * notices its hiding and queues resume, which either moves on to the next modal dialog or runs the
 * held request.
 */
#include "app/ModalDialogGate.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <utility>

namespace qvn {

namespace {
void bringForward(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}
} // namespace

ModalDialogGate::ModalDialogGate(QObject* parent)
    : QObject(parent) {}

void ModalDialogGate::run(std::function<void()> request) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
        request();
        return;
    }
    m_pending = std::move(request);
    bringForward(modal);
    waitFor(modal);
}

void ModalDialogGate::waitFor(QWidget* modal) {
    // Repeated requests during the same dialog only replace m_pending; the filter is already in
    // place.
    if (m_watched == modal)
        return;
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = modal;
    modal->installEventFilter(this);
}

bool ModalDialogGate::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watched && event->type() == QEvent::Hide)
        // The dialog's own event loop returns only after the hide: look again from the outside.
        QTimer::singleShot(0, this, &ModalDialogGate::resume);
    return QObject::eventFilter(watched, event);
}

void ModalDialogGate::resume() {
    // Several hides can queue several resumes; those after the request has run end here.
    if (!m_pending)
        return;
    if (QWidget* modal = QApplication::activeModalWidget()) {
        // a dialog below the closed one still waits
        bringForward(modal);
        waitFor(modal);
        return;
    }
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = nullptr;
    // The member is emptied before the call, so a request that calls run again can store a new
    // one.
    std::exchange(m_pending, nullptr)();
}

} // namespace qvn

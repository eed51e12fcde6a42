// "&Beenden" and the orderly shutdown.
#include "app/mainform/TMainForm.h"

#include "app/AutoForward.h"
#include "app/ColleagueBinding.h"
#include "app/DataStoreControl.h"
#include "app/SignalLight.h"
#include "app/SingleInstance.h"
#include "app/TrayMenu.h"
#include "app/settings/PageDevice.h"
#include "base/Prompter.h"
#include "callwindow/TCallWindowForm.h"
#include "links/DeviceLinks.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QTabWidget>

namespace qvn {

namespace {
// Menus, boxes and pickers run nested event loops; closed, they let those loops return.
void closeNestedWindows() {
    // A popup may refuse to close; if the same one is still active afterwards, the loop stops
    // instead of spinning forever.
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        if (QApplication::activePopupWidget() == popup)
            break;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible())
            dialog->reject();
    }
}
} // namespace

void TMainForm::quit() {
    if (isQuitting())
        return;
    // Must come before close(): closeEvent() reads this mark to choose between hiding the window
    // and ending the program.
    tray->markQuitting();
    close();
}

bool TMainForm::isQuitting() const {
    return tray->quitting();
}

void TMainForm::shutdown() {
    if (shutDown)
        return;
    shutDown = true;
    guarded([this] {
        if (instance)
            instance->stopListening();
        light->shutDown();
        autoForward->shutDown();
        if (colleagues)
            colleagues->StopColleagueNetwork();
        links->deleteAll();
        if (callWindow)
            callWindow->closeForGood();
        if (dataStore)
            dataStore->shutdown();
    });
    tray->hideIcon();
    Q_EMIT shutdownFinished();
}

// Outside a quit, closing only hides the window, and it opens on the device page next time. During
// a quit, quitRequested makes main() end the event loops.
void TMainForm::closeEvent(QCloseEvent* event) {
    if (!isQuitting()) {
        PCSettings->setCurrentWidget(pages.device);
        hide();
        event->ignore();
        return;
    }
    event->accept();
    closeNestedWindows();
    Q_EMIT quitRequested();
}

} // namespace qvn

// "&Beenden" and the orderly shutdown.
#include "app/mainform/TMainForm.h"

#include "app/DataStoreControl.h"
#include "app/SingleInstance.h"
#include "app/TrayMenu.h"
#include "base/Prompter.h"
#include "callwindow/TCallWindowForm.h"
#include "links/DeviceLinks.h"

#include <QApplication>

namespace qvn {

void TMainForm::quit() {
    if (shutDown)
        return;
    tray->markQuitting();
    close();
}

void TMainForm::orderlyShutdown() {
    if (shutDown)
        return;
    shutDown = true;
    guarded([this] {
        if (instance)
            instance->stopListening();
        links->deleteAll();
        if (callWindow) {
            callWindow->Tag = 1;
            callWindow->close();
        }
        if (dataStore)
            dataStore->shutdown();
    });
    tray->hideIcon();
    Q_EMIT shutdownFinished();
    // exit() ends every running event loop, also that of a message box still open.
    QCoreApplication::exit(0);
}

} // namespace qvn

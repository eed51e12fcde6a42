// "&Beenden" and the orderly shutdown.
#include "core/mainform/TMainForm.h"

#include "callwindow/TCallWindowForm.h"
#include "core/DataStoreControl.h"
#include "core/Prompter.h"
#include "core/SingleInstance.h"
#include "links/DeviceLink.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>

namespace qvn {

namespace {
constexpr char QuitFlagProperty[] = "Tag";
} // namespace

// The flag is the menu's "Tag" property: buildTray sets 0, quit() sets 1 and closeEvent reads it.
int TMainForm::quitFlag() const {
    return PopupMenuMain->property(QuitFlagProperty).toInt();
}

// The flag must be set before close(), otherwise closeEvent would just hide the window. Qt
// delivers the close event to a hidden window too.
void TMainForm::quit() {
    if (shutDown)
        return;
    PopupMenuMain->setProperty(QuitFlagProperty, 1);
    close();
}

void TMainForm::orderlyShutdown() {
    if (shutDown)
        return;
    // Set before the work starts, so a nested call during the shutdown returns at once.
    shutDown = true;
    guarded([this] {
        if (instance)
            instance->stopListening();
        // Pointers to the members let the loop null them as well; deleting a null link does
        // nothing.
        for (DeviceLink** link : {&FLinkTapi, &FLinkStap, &FLinkSip}) {
            delete *link;
            *link = nullptr;
        }
        if (callWindow) {
            callWindow->Tag = 1;
            callWindow->close();
        }
        if (dataStore)
            dataStore->shutdown();
    });
    TrayIcon->hide();
    Q_EMIT shutdownFinished();
    // exit() ends every running event loop, also that of a message box still open.
    QCoreApplication::exit(0);
}

} // namespace qvn

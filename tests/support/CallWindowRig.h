#pragma once

#include "ChildNamed.h"
#include "DataModuleFixture.h"
#include "app/CredentialStore.h"
#include "app/mainform/TMainForm.h"
#include "callwindow/CallStatusBar.h"
#include "callwindow/TCallWindowForm.h"
#include "telephony/linesim/SimulatedTelephonyService.h"

#include <QToolButton>
#include <memory>

namespace qvn::test {

// The device choices of CBDeviceSteuerung.
enum { NoDevice = -1, Tapi = 0, Stap = 1, UaCsta = 2, Sip = 3 };

// The journal behind the call window: none (no call list, no phonebook page), the data module
// opened before the controller is made, or a data module the test opens itself.
enum class Journal { None, Opened, Unopened };

// The controller over a simulated telephone system and a fake SIP client, with the call window
// made after it, in the order the program makes them.
struct CallWindowRig {
    SimulatedTelephonyService sim;
    DataModuleFixture data;
    MemoryCredentialStore credentials;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TCallWindowForm> window;

    explicit CallWindowRig(int device = Tapi, Journal journal = Journal::None);
    ~CallWindowRig();
    void choose(int device);
    void addSecondSip();
    template <class T = QWidget> T* get(const char* name) const {
        return childNamed<T>(*window, name);
    }
    QToolButton* button(const char* name) const { return get<QToolButton>(name); }
    const StatusPanel& panel(int index) const {
        return window->findChild<CallStatusBar*>()->panel(index);
    }
    bool tabShown(QWidget* tab) const;
    void pressEnter();
};

} // namespace qvn::test

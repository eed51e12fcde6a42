/*
 * Declares the fixture the call window tests stand on: one object that owns the simulation, the
 * credentials, the form and the window, with shortcuts to the window's widgets and panels.
 */
#pragma once

#include "app/CredentialStore.h"
#include "app/mainform/TMainForm.h"
#include "callwindow/CallStatusBar.h"
#include "callwindow/TCallWindowForm.h"
#include "telephony/linesim/SimulatedTelephonyService.h"

#include <QToolButton>
#include <memory>

namespace qvn::test {

// The device choices of CBDeviceSteuerung.
enum { Tapi = 0, Stap = 1, UaCsta = 2, Sip = 3 };

// The controller over a simulated telephone system, a fake SIP client and the call window.
struct Rig {
    // Declared first and therefore destroyed last, so it outlives the form that works with it.
    SimulatedTelephonyService sim{SimulatedTelephonyService::defaultLineNames()};
    MemoryCredentialStore credentials;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TCallWindowForm> window;

    explicit Rig(int device);
    ~Rig();
    void choose(int device);
    void addSecondSip();
    template <class T = QWidget> T* get(const char* name) const {
        // Searches by type and object name. A wrong name ends the test program with a message
        // instead of a null pointer.
        T* widget = window->findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no %s", name);
        return widget;
    }
    QToolButton* button(const char* name) const { return get<QToolButton>(name); }
    const StatusPanel& panel(int index) const { return window->StatusBar->panel(index); }
    bool tabShown(QWidget* tab) const;
    void pressEnter();
};

} // namespace qvn::test

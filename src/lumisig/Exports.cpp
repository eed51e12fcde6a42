// The six functions of the C interface over the one light owner of the process.
#include "lumisig/lumisig.h"

#include "lumisig/ErrorBox.h"
#include "lumisig/HidBus.h"
#include "lumisig/TDFBusyLight.h"

#include <QApplication>
#include <QPointer>
#include <cstdio>

using namespace lumisig;

namespace {
// Becomes null by itself when the dialog is deleted, so the tests of this pointer hold however the
// dialog went.
QPointer<TDFBusyLight> dialog;
LumisigStatusCallback callback = nullptr;

void report(int status) {
    if (callback)
        callback(status);
}

bool haveWidgets() {
    // The cast fails both without an application object and with one that is not a QApplication,
    // which widgets need.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        return true;
    std::fprintf(stderr, "Lumisig: the caller runs no QApplication; the light stays off.\n");
    return false;
}
} // namespace

void _SetCallback(LumisigStatusCallback cb) {
    callback = cb;
    if (dialog)
        guardedStep([] { report(dialog->status()); });
}

void _BusylightChange(int32_t status) {
    guardedStep([status] { report(status); });
}

void _CallDialogBusyLight(const char* connectionName, uint8_t show) {
    if (!haveWidgets())
        return;
    guardedStep([&] {
        // The dialog is made once. Later calls ignore connectionName and at most bring the window
        // to the front.
        if (!dialog) {
            dialog = new TDFBusyLight(HidBus::create());
            // Connected before start(), so a status reported while starting reaches the callback.
            QObject::connect(dialog, &TDFBusyLight::statusReported,
                             [](int status) { report(status); });
            dialog->start(QString::fromUtf8(connectionName ? connectionName : ""));
        }
        if (show != 0) {
            dialog->show();
            dialog->raise();
            dialog->activateWindow();
        }
    });
}

int32_t _CallBusyLightWrite(const char16_t* profile) {
    if (!dialog)
        return LUMISIG_NO_DIALOG;
    // Stays the result when writeProfile throws, since guardedStep shows the exception and does
    // not pass it on.
    int32_t result = LUMISIG_ERROR;
    guardedStep(
        [&] { result = dialog->writeProfile(QString::fromUtf16(profile ? profile : u"")); });
    return result;
}

void _CallBusyLightClose() {
    guardedStep([] {
        // Reported even when no dialog exists; deleting a null pointer does nothing.
        report(-1);
        delete dialog.data();
    });
}

void _CallKeepAliveBusylight() {
    if (dialog)
        guardedStep([] { dialog->keepAlive(); });
}

// The device links on the controller: creation, activation, device and line change, the
// device tabs' buttons and debug boxes, dialing and pick-up.
#include "core/mainform/TMainForm.h"

#include "callwindow/TCallWindowForm.h"
#include "core/Prompter.h"
#include "core/settings/PageDevice.h"
#include "core/settings/PageLocalSettings.h"
#include "core/settings/PageUserSettings.h"
#include "data/TDMDbIsam.h"
#include "links/BoundedWait.h"
#include "links/DeviceLink.h"
#include "links/TDFMsgTim.h"
#include "links/line/ThbTapiLine.h"
#include "links/stap/TFLinkStap.h"
#include "links/tapi/TFLinkTapi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace qvn {

namespace {
// The values are compared with deviceIndex() and double as tab positions in PCDevice, so entries
// and tabs must keep the same order.
enum DeviceIndex { Tapi = 0, Stap = 1, UaCsta = 2, Sip = 3 };

// Matches the 5 seconds announced in the text of tapiActivationFailed().
constexpr int RetryMs = 5000;

// The dial form of `text`, or nothing (and the user told) when no digit is left.
std::optional<QString> dialable(const QString& text) {
    const QString dial = TNumbr_translator(text).dial;
    if (dial.isEmpty()) {
        prompter().message(caption::Info, QStringLiteral("Keine wählbare Nummer gefunden!"));
        return std::nullopt;
    }
    return dial;
}
} // namespace

DeviceLink* TMainForm::linkFor(int index) const {
    switch (index) {
    case Tapi:
        return FLinkTapi;
    case Stap:
        return FLinkStap;
    case Sip:
        return FLinkSip;
    default:
        return nullptr; // uaCSTA and "none chosen" have no link
    }
}

// The cast relies on createTapiLink() storing a TFLinkTapi in this member; a null link stays null.
TFLinkTapi* TMainForm::linkTapi() const {
    return static_cast<TFLinkTapi*>(FLinkTapi);
}

TFLinkStap* TMainForm::linkStap() const {
    return static_cast<TFLinkStap*>(FLinkStap);
}

// Read from the edit fields at each call, so a changed entry counts without the link being created
// anew.
StapSettings TMainForm::stapSettings() const {
    return {pageDevice->EdiHost->text(), pageDevice->EdiPort->text(),
            pageDevice->EdiBefehlStap->text(), pageLocalSettings->EdiNst->text()};
}

void TMainForm::setDataModule(TDMDbIsam* module) {
    // Links created later get the module from this member, those already there through
    // setJournal(), so the order of the two events does not matter.
    dataModule = module;
    for (DeviceLink* link : {FLinkTapi, FLinkStap, FLinkSip}) {
        if (link)
            link->setJournal(module);
    }
}

void TMainForm::createTapiLink() {
    // An existing link is kept, with its state; callers that need a closed line must deactivate it
    // themselves.
    if (FLinkTapi)
        return;
    auto* tapi = new TFLinkTapi(pageDevice->CBTapiLine,
                                findChild<QCheckBox*>(QStringLiteral("CBDebugDeviceTapi")),
                                dataModule, this);
    tapi->setConferenceMode(pageDevice->RGTapiKonferenz);
    FLinkTapi = tapi;
}

void TMainForm::createStapLink() {
    if (!FLinkStap)
        FLinkStap = new TFLinkStap(
            *this, findChild<QCheckBox*>(QStringLiteral("CBDebugDeviceStap")), dataModule, this);
}

// Deactivates and frees the link; its instance is empty at once.
void TMainForm::freeLink(DeviceLink*& link) {
    if (!link)
        return;
    DeviceLink* gone = link;
    // Cleared before deactivation, so whatever reacts to that step finds no link instead of one
    // about to be deleted.
    link = nullptr;
    gone->DeactivateDevice();
    delete gone;
}

// The chosen device's link, and the softphone as the second device when it is checked.
void TMainForm::createLinksForStoredDevice() {
    guarded([this] {
        switch (deviceIndex()) {
        case Tapi:
            createTapiLink();
            break;
        case Stap:
            createStapLink();
            break;
        case Sip:
            createSipLink();
            break;
        default:
            break;
        }
        // With SIP as the main device its link was made above. Otherwise the check box decides
        // whether the softphone runs beside the main device.
        if (deviceIndex() != Sip) {
            pageDevice->CBSip->setVisible(true);
            if (pageDevice->CBSip->isChecked())
                createSipLink();
        }
    });
}

void TMainForm::connectDeviceControls() {
    PageDevice* page = pageDevice;
    // activated fires for a choice by the user, not for an index set in code, so restoring
    // settings does not switch devices.
    connect(page->CBDeviceSteuerung, &QComboBox::activated, this,
            &TMainForm::CBDeviceSteuerungChange);
    connect(page->CBTapiLine, &QComboBox::activated, this, &TMainForm::CBTapiLineChange);
    connect(page->ButStapOpen, &QPushButton::clicked, this, &TMainForm::ButStapOpenClick);
    connect(page->ButStapClose, &QPushButton::clicked, this, &TMainForm::ButStapCloseClick);
    // Clicked, not toggled: restoring or unchecking the box in code does not run it.
    connect(page->CBSip, &QCheckBox::clicked, this, &TMainForm::CBSipClick);
    connectSipControls();
    // Takes the address of the link member, not its value: links are created and freed as the
    // device changes, and the box must find the one that exists when it is toggled. The boxes are
    // looked up by object name and must exist by now.
    const auto debugBox = [this](const char* name, DeviceLink* const* link, int gap) {
        auto* box = findChild<QCheckBox*>(QLatin1String(name));
        connect(box, &QCheckBox::toggled, this, [this, box, link, gap](bool checked) {
            guarded([&] { debugBoxToggled(*link, box, checked, gap); });
        });
    };
    debugBox("CBDebugDeviceTapi", &FLinkTapi, 2);
    debugBox("CBDebugDeviceStap", &FLinkStap, 2);
    debugBox("CBDebugDeviceSip", &FLinkSip, 1);
}

// The link form is the debug log window, placed right of the settings window at its top.
void TMainForm::debugBoxToggled(DeviceLink* link, QCheckBox* box, bool checked, int gap) {
    // Unchecking the box here runs this method once more with checked false, which ends in this
    // same branch without effect.
    if (!link) {
        // Only the STAP box refuses to stay checked without its link.
        if (checked && box->objectName() == QLatin1String("CBDebugDeviceStap"))
            box->setChecked(false);
        return;
    }
    if (!checked) {
        link->hide();
        return;
    }
    // QRect::right() is the last column inside the frame, hence the + 1. A window at x 100 that is
    // 800 wide has right() 899, so with a gap of 2 the log starts at 902.
    const QRect frame = frameGeometry();
    link->move(frame.right() + 1 + gap, frame.top());
    link->show();
}

void TMainForm::selectDeviceTab(int index) {
    QTabWidget* tabs = pageDevice->PCDevice;
    tabs->setTabEnabled(index, true);
    // The SIP tab is left out on purpose of the loop: its state stays as it is, because the
    // softphone can run beside one of these devices.
    for (int other : {Tapi, Stap, UaCsta}) {
        if (other != index)
            tabs->setTabEnabled(other, false);
    }
    tabs->setCurrentIndex(index);
}

// One tick of the activation timer: it brings up the main device at start, then the softphone if
// that is the second device. For TAPI it repeats until the line opens; the other devices get one
// attempt. On the first start the main device is not activated.
void TMainForm::TimActivateDeviceTimer() {
    if (DFMsgTim) {
        DFMsgTim->close(); // frees itself
        DFMsgTim = nullptr;
    }
    // Returns before stop(), so the timer keeps ticking until the call window exists.
    if (!callWindow)
        return;
    TimActivateDevice->stop();
    const int index = deviceIndex();
    const bool firstStart = isFirstStart();
    if (index == Tapi && !firstStart) {
        selectDeviceTab(Tapi);
        // Covers an activation that broke off before it could restart the timer itself. An
        // ordinary failure has already done so in tapiActivationFailed().
        if (!guarded([this] { activateTapiAtStartUp(); })) {
            TimActivateDevice->setInterval(RetryMs);
            TimActivateDevice->start();
        }
        // A running timer means TAPI failed and will be retried. The softphone below waits for the
        // tick on which TAPI succeeds.
        if (TimActivateDevice->isActive())
            return;
    } else if ((index == Stap || index == UaCsta) && !firstStart) {
        // STAP needs no activation: each dial opens its port.
        selectDeviceTab(index);
    } else if (index == Sip && !firstStart) {
        selectDeviceTab(Sip);
        if (FLinkSip)
            FLinkSip->ActivateDevice();
    }
    // Here the softphone is the second device, so its tab is enabled beside the main one without
    // being brought to the front.
    if (index != Sip) {
        pageDevice->CBSip->setVisible(true);
        if (pageDevice->CBSip->isChecked() && FLinkSip) {
            pageDevice->PCDevice->setTabEnabled(Sip, true);
            FLinkSip->ActivateDevice();
        }
    }
}

// Waits for the line list, then opens the chosen line; a failure restarts the timer.
void TMainForm::activateTapiAtStartUp() {
    QComboBox* lines = pageDevice->CBTapiLine;
    // The wait is bounded, so the list may still be empty afterwards; both checks below allow for
    // that.
    waitUntil(tapiLineListWaitMs, [lines] { return lines->count() > 0; });
    // Stays -1 when no activation was tried, and then appears in the message. ActivateDevice()
    // reports success as 0.
    int result = -1;
    if (lines->count() > 0 && linkTapi())
        result = linkTapi()->ActivateDevice(lines->currentIndex());
    if (lines->count() == 0 || result != 0)
        tapiActivationFailed(result);
}

void TMainForm::tapiActivationFailed(int result) {
    ++tapiActivationFailures;
    // The first three failures pass silently; the fourth opens the window. The next tick closes it
    // and clears the pointer, so a fifth failure shows it again with its own result.
    if (tapiActivationFailures > 3 && !DFMsgTim) {
        DFMsgTim = new TDFMsgTim(
            QStringLiteral("Hinweis"),
            QStringLiteral("Ihr TAPI-Device ist derzeit nicht verfügbar[%1]").arg(result),
            QStringLiteral("AutoConnect erfolgt in 5 Sekunden ..."));
        DFMsgTim->show();
    }
    TimActivateDevice->setInterval(RetryMs);
    TimActivateDevice->start();
}

// Switches the main device: the new tab is selected, links of the other devices are freed, and the
// new link is created or reused. The index is read once, so the part after guarded() works on the
// same choice as the switch.
void TMainForm::CBDeviceSteuerungChange() {
    const int index = deviceIndex();
    guarded([this, index] {
        // Done while the old links still exist, so that unchecking a box hides its log window
        // through debugBoxToggled().
        for (const char* name : {"CBDebugDeviceTapi", "CBDebugDeviceStap", "CBDebugDeviceUaCsta"})
            findChild<QCheckBox*>(QLatin1String(name))->setChecked(false);
        switch (index) {
        case Tapi: {
            selectDeviceTab(Tapi);
            freeLink(FLinkStap);
            freeLink(FLinkSip);
            createTapiLink();
            TFLinkTapi* tapi = linkTapi();
            // createTapiLink() may have kept a link whose line is open from before; it is closed
            // before a line is chosen again.
            tapi->DeactivateDevice();
            QComboBox* lines = pageDevice->CBTapiLine;
            // Without any TAPI device there is nothing to list or open; the link stays, inactive.
            if (tapi->hbTapiLine1->deviceList().isEmpty())
                break;
            if (lines->count() == 0) {
                // The user picks a line, which opens it (CBTapiLineChange).
                tapi->fillLineList();
                tapi->hbTapiLine1->setDeviceID(0);
                if (lines->isVisible())
                    lines->showPopup();
                break;
            }
            tapi->ActivateDevice(lines->findText(lines->currentText()));
            break;
        }
        case Stap:
            selectDeviceTab(Stap);
            freeLink(FLinkTapi);
            freeLink(FLinkSip);
            createStapLink();
            // The link may be left over from before. It starts inactive because each dial opens
            // the port itself.
            if (FLinkStap->isDeviceActive())
                FLinkStap->DeactivateDevice();
            break;
        case UaCsta:
            selectDeviceTab(UaCsta);
            freeLink(FLinkTapi);
            if (FLinkStap && FLinkStap->isDeviceActive())
                freeLink(FLinkStap);
            freeLink(FLinkSip);
            break;
        case Sip:
            selectDeviceTab(Sip);
            freeLink(FLinkTapi);
            freeLink(FLinkStap);
            switchToSipDevice();
            // The box offers the softphone as a second device, which makes no sense while it is
            // the main one.
            pageDevice->CBSip->hide();
            pageDevice->CBSip->setChecked(false);
            break;
        default:
            break;
        }
    });
    // Runs whatever guarded() returned. After a change of the main device the softphone starts
    // unchecked, and the user has to add it again.
    if (index != Sip) {
        pageDevice->CBSip->show();
        pageDevice->CBSip->setChecked(false);
        findChild<QCheckBox*>(QStringLiteral("CBDebugDeviceSip"))->setChecked(false);
    }
    // Emitted last, so receivers see the links as they are after the switch.
    Q_EMIT deviceLinksChanged();
}

void TMainForm::CBTapiLineChange() {
    guarded([this] {
        // A QPointer turns null when its object is deleted, so the checks during and after the
        // wait notice a link that was freed meanwhile.
        QPointer<TFLinkTapi> tapi = linkTapi();
        if (!tapi)
            return;
        tapi->DeactivateDevice();
        // The row number serves as device ID, so the list must keep its rows in the order of the
        // devices.
        tapi->hbTapiLine1->setDeviceID(pageDevice->CBTapiLine->currentIndex());
        // A line that is not there yet is opened as soon as it appears.
        const bool open = waitUntil(tapiLineChangeWaitMs, [tapi] {
            // True ends the wait at once when the link is gone; the check after it then leaves
            // before the timeout message.
            if (!tapi)
                return true;
            ThbTapiLine* line = tapi->hbTapiLine1;
            // The condition does the work as well: each poll tries to open the line once it is
            // available, and the wait ends when it is open.
            if (!line->isOpen() && line->available())
                line->open();
            return line->isOpen();
        });
        if (!tapi)
            return;
        if (!open)
            prompter().message(caption::Warning, QStringLiteral("Device TAPI Timeout."));
        // Sent after a timeout too, with onlineChanged(false), so displays do not keep the state
        // of the previous line.
        Q_EMIT tapi->deviceStateChanged();
        Q_EMIT tapi->onlineChanged(open);
    });
}

void TMainForm::ButStapOpenClick() {
    if (!FLinkStap)
        return;
    if (pageDevice->EdiHost->text().isEmpty() || pageDevice->EdiPort->text().isEmpty()) {
        prompter().message(caption::Info, QStringLiteral("Bitte 'Host' und 'Port' angeben!"));
        return;
    }
    FLinkStap->ActivateDevice();
}

void TMainForm::ButStapCloseClick() {
    // Keeps the link itself; closing ends the connection, while a change of device frees the link.
    if (FLinkStap && FLinkStap->isDeviceActive())
        FLinkStap->DeactivateDevice();
}

void TMainForm::DialViaDevice(const QString& number, int index) {
    guarded([this, &number, index] {
        // Checked before the link, so the user hears of a text without digits even when the device
        // has no link.
        const auto dial = dialable(number);
        if (!dial)
            return;
        // For uaCSTA or no chosen device linkFor() returns null, and the call ends without dialing
        // or a message.
        if (DeviceLink* link = linkFor(index))
            link->DialNumber(*dial);
    });
}

void TMainForm::PickupViaDevice(const QString& extension, int index) {
    guarded([this, &extension, index] {
        // The extension goes through the same translation as a number to dial, so one without
        // digits is refused with the same message.
        const auto dial = dialable(extension);
        if (!dial)
            return;
        if (DeviceLink* link = linkFor(index))
            link->PickupNumber(*dial);
    });
}

} // namespace qvn

/*
 * Connects the widgets of the device page with the device links in both directions. Clicks and
 * choices go to DeviceLinks or to the softphone link, and the signals of the links come back to
 * fill lists, enable tabs and create log windows. Each new link passes through linkCreated, which
 * makes its hidden log window; the debug boxes then show or hide that window by link kind. The
 * constructor makes the connections first and then handles the links that already exist, so both
 * old and new links get the same setup.
 */
#include "app/DevicePageBinding.h"

#include "app/settings/PageAudio.h"
#include "app/settings/PageDevice.h"
#include "base/Prompter.h"
#include "links/DeviceLinks.h"
#include "links/LinkDebugWindow.h"
#include "links/sip/TFLinkSip.h"
#include "links/tapi/TFLinkTapi.h"
#include "widgets/DialogPlacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>

namespace qvn {

namespace {
const QString SoftphoneOff = QStringLiteral(
    "Das Softphone ist nicht aktiv.\nBitte wählen Sie die Steuerungsart \"SIP [VOIP]\" oder "
    "\"als weiteres Device aktivieren\".");
} // namespace

DevicePageBinding::DevicePageBinding(PageDevice& devicePage, PageAudio& audioPage,
                                     DeviceLinks& deviceLinks, QWidget* settingsWindow)
    : QObject(settingsWindow)
    , m_page(devicePage)
    , m_audioPage(audioPage)
    , m_links(deviceLinks)
    , m_window(settingsWindow) {
    // QComboBox::activated reports only the user's choices, not an index set in code, so loading
    // settings does not switch devices. It also fires when the user picks the same entry again,
    // which runs the whole switch once more.
    connect(m_page.CBDeviceSteuerung, &QComboBox::activated, this,
            &DevicePageBinding::deviceChosen);
    connect(m_page.CBTapiLine, &QComboBox::activated, &m_links, &DeviceLinks::changeTapiLine);
    connect(m_page.ButStapOpen, &QPushButton::clicked, &m_links, &DeviceLinks::openStapPort);
    connect(m_page.ButStapClose, &QPushButton::clicked, &m_links, &DeviceLinks::closeStapPort);
    connect(m_page.ButDeskConnect, &QPushButton::clicked, &m_links, &DeviceLinks::connectDeskPhone);
    // Clicked, not toggled: restoring or unchecking the box in code does not run it.
    connect(m_page.CBSip, &QCheckBox::clicked, &m_links, &DeviceLinks::setSoftphoneAsSecondDevice);
    connect(m_page.ButSipRegister, &QPushButton::clicked, &m_links, [this] {
        // The link is asked for on each click, because it exists only while the softphone is in
        // use.
        TFLinkSip* sip = m_links.sip();
        if (!sip)
            prompter().message(caption::Info, SoftphoneOff);
        else if (sip->ActivateDevice() == LinkResult::Unavailable)
            prompter().message(caption::Info, QStringLiteral("Bitte 'SIP-Server' angeben!"));
    });
    connect(m_page.ButSipUnregister, &QPushButton::clicked, &m_links, [this] {
        if (TFLinkSip* sip = m_links.sip())
            sip->DeactivateDevice();
        else
            prompter().message(caption::Info, SoftphoneOff);
    });
    connect(&m_links, &DeviceLinks::deviceTabDue, this, &DevicePageBinding::selectDeviceTab);
    // This only enables the softphone tab. The current tab and the other tabs stay as they are,
    // unlike in selectDeviceTab.
    connect(&m_links, &DeviceLinks::softphoneTabDue, this,
            [this] { m_page.PCDevice->setTabEnabled(int(DeviceChoice::Sip), true); });
    connect(&m_links, &DeviceLinks::tapiLineChoiceDue, this,
            &DevicePageBinding::showTapiLineChoice);
    connect(&m_links, &DeviceLinks::linkCreated, this, &DevicePageBinding::linkCreated);
    // The number is the gap in pixels between the settings window and the log window.
    connectDebugBox(LinkKind::Tapi, 2);
    connectDebugBox(LinkKind::Stap, 2);
    connectDebugBox(LinkKind::Sip, 1);
    connectDebugBox(LinkKind::Desk, 2);
    // links made before the page was bound
    for (DeviceLink* link : m_links.existing()) {
        // The connections must be in place before the link reports, or signals sent by that report
        // would have no receiver here.
        linkCreated(link);
        link->reportToSettings();
    }
}

QCheckBox* DevicePageBinding::checkBox(const char* name) const {
    return m_page.findChild<QCheckBox*>(QLatin1String(name));
}

// The kind's numeric value is the index, so it must stay below the array's size of 4. The QPointer
// entries turn null when a window is destroyed, so callers must expect null.
LinkDebugWindow* DevicePageBinding::debugWindow(LinkKind kind) const {
    return m_debugWindows[int(kind)];
}

// The link's log window (hidden until its box is checked) and what it reports to the pages.
void DevicePageBinding::linkCreated(DeviceLink* link) {
    auto* window = new LinkDebugWindow(*link, m_window);
    QCheckBox* box = m_page.debugBox(link->kind());
    // Hiding the window clears its box. That runs debugBoxToggled, which hides the window again;
    // the box is then already unchecked, so no further toggled signal follows and the cycle ends.
    connect(window, &LinkDebugWindow::hidden, box, [box] { box->setChecked(false); });
    m_debugWindows[int(link->kind())] = window;
    if (auto* tapi = qobject_cast<TFLinkTapi*>(link))
        connect(tapi, &TFLinkTapi::linesListed, &m_page, &PageDevice::showTapiLines);
    if (auto* sip = qobject_cast<TFLinkSip*>(link))
        connect(sip, &TFLinkSip::audioDevicesListed, &m_audioPage, &PageAudio::showDevices);
}

void DevicePageBinding::connectDebugBox(LinkKind kind, int gap) {
    QCheckBox* box = m_page.debugBox(kind);
    // Unlike the CBSip connection this uses toggled, so unchecking a box in code also hides its
    // window. deviceChosen relies on that.
    connect(box, &QCheckBox::toggled, this, [this, box, kind, gap](bool checked) {
        guarded([&] { debugBoxToggled(kind, box, checked, gap); });
    });
}

// The log window is placed right of the settings window at its top.
void DevicePageBinding::debugBoxToggled(LinkKind kind, QCheckBox* box, bool checked, int gap) {
    // Null when no link of this kind has been made or its window is gone. Unchecking the STAP box
    // below enters this method a second time with checked false, which then simply returns.
    LinkDebugWindow* window = debugWindow(kind);
    if (!window) {
        // Only the STAP box refuses to stay checked without its link.
        if (checked && kind == LinkKind::Stap)
            box->setChecked(false);
        return;
    }
    if (!checked) {
        window->hide();
        return;
    }
    // QRect::right() is the last column inside the frame, hence the 1 added below. A frame
    // starting at x 100 and 800 wide has right() 899, so with a gap of 2 the log window is asked
    // to open at x 902.
    const QRect frame = m_window->frameGeometry();
    moveOnScreen(window, QPoint(frame.right() + 1 + gap, frame.top()), m_window);
    window->show();
}

// The list was empty before the choice: it is filled and dropped down for the user to pick.
void DevicePageBinding::showTapiLineChoice(const QStringList& names) {
    // The names must be in the box before the popup opens. If the box is not visible, for example
    // because another tab is in front, the list is only filled.
    m_page.showTapiLines(names);
    if (m_page.CBTapiLine->isVisible())
        m_page.CBTapiLine->showPopup();
}

// The values of DeviceChoice double as tab indexes, so the order of the tabs and the enum must
// match. The softphone tab is missing from the loop on purpose: it can stay enabled beside another
// device.
void DevicePageBinding::selectDeviceTab(DeviceChoice device) {
    QTabWidget* tabs = m_page.PCDevice;
    const int index = int(device);
    tabs->setTabEnabled(index, true);
    for (DeviceChoice other : {DeviceChoice::Tapi, DeviceChoice::Stap, DeviceChoice::UaCsta}) {
        if (other != device)
            tabs->setTabEnabled(int(other), false);
    }
    tabs->setCurrentIndex(index);
}

// The page follows the choice; the links are switched after it.
void DevicePageBinding::deviceChosen() {
    const DeviceChoice device = m_links.settings().deviceChoice();
    // These are object names looked up in the page at run time. Renaming a box there without
    // changing the name here makes findChild return null, which is used unchecked.
    for (const char* name : {"CBDebugDeviceTapi", "CBDebugDeviceStap", "CBDebugDeviceUaCsta"})
        checkBox(name)->setChecked(false);
    // With no device chosen, the tabs keep their present state.
    if (device != DeviceChoice::None)
        selectDeviceTab(device);
    // As the main device the softphone cannot also be the second one, so its box disappears. Its
    // debug box is cleared only when another device is chosen.
    if (device == DeviceChoice::Sip) {
        m_page.CBSip->hide();
    } else {
        m_page.CBSip->show();
        checkBox("CBDebugDeviceSip")->setChecked(false);
    }
    m_page.CBSip->setChecked(false);
    m_links.switchDevice(device);
}

} // namespace qvn

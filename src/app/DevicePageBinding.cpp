#include "app/DevicePageBinding.h"

#include "app/settings/PageDevice.h"
#include "base/Prompter.h"
#include "links/DeviceLinks.h"
#include "links/sip/TFLinkSip.h"
#include "widgets/DialogPlacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>

namespace qvn {

namespace {
// ActivateDevice of the softphone without a SIP server.
constexpr int NoSipServer = -2;
const QString SoftphoneOff = QStringLiteral(
    "Das Softphone ist nicht aktiv.\nBitte wählen Sie die Steuerungsart \"SIP [VOIP]\" oder "
    "\"als weiteres Device aktivieren\".");
} // namespace

DevicePageBinding::DevicePageBinding(PageDevice& devicePage, DeviceLinks& deviceLinks,
                                     QWidget* settingsWindow)
    : QObject(settingsWindow)
    , m_page(devicePage)
    , m_links(deviceLinks)
    , m_window(settingsWindow) {
    connect(m_page.CBDeviceSteuerung, &QComboBox::activated, this,
            &DevicePageBinding::deviceChosen);
    connect(m_page.CBTapiLine, &QComboBox::activated, &m_links, &DeviceLinks::changeTapiLine);
    connect(m_page.ButStapOpen, &QPushButton::clicked, &m_links, &DeviceLinks::openStapPort);
    connect(m_page.ButStapClose, &QPushButton::clicked, &m_links, &DeviceLinks::closeStapPort);
    // Clicked, not toggled: restoring or unchecking the box in code does not run it.
    connect(m_page.CBSip, &QCheckBox::clicked, &m_links, &DeviceLinks::setSoftphoneAsSecondDevice);
    connect(m_page.ButSipRegister, &QPushButton::clicked, &m_links, [this] {
        TFLinkSip* sip = m_links.sip();
        if (!sip)
            prompter().message(caption::Info, SoftphoneOff);
        else if (sip->ActivateDevice() == NoSipServer)
            prompter().message(caption::Info, QStringLiteral("Bitte 'SIP-Server' angeben!"));
    });
    connect(m_page.ButSipUnregister, &QPushButton::clicked, &m_links, [this] {
        if (TFLinkSip* sip = m_links.sip())
            sip->DeactivateDevice();
        else
            prompter().message(caption::Info, SoftphoneOff);
    });
    connect(&m_links, &DeviceLinks::deviceTabDue, this, &DevicePageBinding::selectDeviceTab);
    connect(&m_links, &DeviceLinks::softphoneTabDue, this,
            [this] { m_page.PCDevice->setTabEnabled(int(DeviceChoice::Sip), true); });
    connectDebugBox("CBDebugDeviceTapi", DeviceChoice::Tapi, 2);
    connectDebugBox("CBDebugDeviceStap", DeviceChoice::Stap, 2);
    connectDebugBox("CBDebugDeviceSip", DeviceChoice::Sip, 1);
}

QCheckBox* DevicePageBinding::checkBox(const char* name) const {
    return m_page.findChild<QCheckBox*>(QLatin1String(name));
}

void DevicePageBinding::connectDebugBox(const char* name, DeviceChoice device, int gap) {
    QCheckBox* box = checkBox(name);
    connect(box, &QCheckBox::toggled, this, [this, box, device, gap](bool checked) {
        guarded([&] { debugBoxToggled(m_links.link(device), box, checked, gap); });
    });
}

// The link form is the debug log window, placed right of the settings window at its top.
void DevicePageBinding::debugBoxToggled(DeviceLink* link, QCheckBox* box, bool checked, int gap) {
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
    const QRect frame = m_window->frameGeometry();
    moveOnScreen(link, QPoint(frame.right() + 1 + gap, frame.top()), m_window);
    link->show();
}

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
    for (const char* name : {"CBDebugDeviceTapi", "CBDebugDeviceStap", "CBDebugDeviceUaCsta"})
        checkBox(name)->setChecked(false);
    if (device != DeviceChoice::None)
        selectDeviceTab(device);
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

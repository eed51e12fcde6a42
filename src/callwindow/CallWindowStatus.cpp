// The status bar's three panels: first device, softphone, signal light.
#include "callwindow/CallStatusBar.h"
#include "callwindow/CallWindowSettings.h"
#include "callwindow/CallWindowUi.h"
#include "callwindow/TCallWindowForm.h"
#include "data/TDMDbIsam.h"
#include "links/DeviceLinks.h"
#include "links/desk/TFLinkDesk.h"
#include "links/sip/TFLinkSip.h"
#include "links/stap/TFLinkStap.h"
#include "links/tapi/TFLinkTapi.h"

#include <QLabel>
#include <QMenu>

namespace qvn {

namespace {
// The numbers travel in the panels as image indexes, so they are written out: reordering the names
// must not change them, and the gap after 3 is kept.
enum StatusImage {
    SipOffline = 0,
    SipRegistered = 1,
    Inactive = 2,
    Active = 3,
    NoDevice = 6,
    LightOnline = 7
};
} // namespace

// Builds the three panels afresh on each call, so callers need not say what changed. The order
// matters: first the links' own texts, then the call progress put in front of them, then the
// light, the no-device text and last the index progress. The first panel has room for one link,
// and tapi wins over stap, stap over desk.
void TCallWindowForm::repaintStatusBar() {
    std::array<StatusPanel, CallStatusBar::PanelCount> panels;
    const TFLinkTapi* tapi = m_links.tapi();
    const TFLinkStap* stap = m_links.stap();
    const TFLinkSip* sip = m_links.sip();
    const TFLinkDesk* desk = m_links.desk();
    if (tapi) {
        const bool open = tapi->isDeviceActive();
        panels[0] = {open ? Active : Inactive, open ? QStringLiteral("tapi: ") + tapi->deviceName()
                                                    : QStringLiteral("tapi: inaktiv")};
    } else if (stap) {
        // Read anew at each repaint, so the panel shows the host and port of the settings as they
        // are now, whether or not the link is active.
        const StapSettings device = m_links.settings().stapSettings();
        panels[0] = {stap->isDeviceActive() ? Active : Inactive,
                     QStringLiteral("stap: ") + device.host + QStringLiteral(" :") + device.port};
    } else if (desk) {
        panels[0] = desk->isDeviceActive()
                        ? StatusPanel{Active, QStringLiteral("Tischtelefon: ") + desk->extension()}
                        : StatusPanel{Inactive, QStringLiteral("Tischtelefon: keine Verbindung")};
    }
    // With the softphone's client inactive this panel gets no text of its own; "Offline" means
    // active but not registered.
    if (sip && sip->clientActive()) {
        panels[1] = sip->registered()
                        ? StatusPanel{SipRegistered, QStringLiteral("sip: ") + sip->user() +
                                                         QLatin1Char('@') + sip->server()}
                        : StatusPanel{SipOffline, QStringLiteral("Offline")};
    }
    // Has to follow the assignments above, which would overwrite it. "tapi: X" becomes the call's
    // text, a dash and "tapi: X"; a panel without text shows the call alone.
    panels[0] = withCallProgress(panels[0], m_links.firstDevice());
    if (sip)
        panels[1] = withCallProgress(panels[1], sip);
    if (m_settings.busylightEnabled()) {
        const int light = m_settings.lightStatus();
        // 0 is a valid state: it gives "Busylight USB[0]", while -1 gives the offline text.
        panels[2] = light < 0
                        ? StatusPanel{Inactive, QStringLiteral("Busylight: Offline")}
                        : StatusPanel{LightOnline, QStringLiteral("Busylight USB[%1]").arg(light)};
    }
    // Without a link all three panels carry the same text, the light's panel included.
    if (!tapi && !stap && !desk && !sip)
        panels.fill({NoDevice, QStringLiteral("Kein Device selektiert")});
    // Comes after the fill above, which would wipe it out. With no device and 40 percent built the
    // panel reads "Kein Device selektiert  ·  Suchindex wird aufgebaut … 40 %".
    showSearchIndexBuild(panels[1]);
    m_ui->StatusBar->setPanels(panels);
}

// Searches read the whole journal until its index is built: the user sees why they are slow.
void TCallWindowForm::showSearchIndexBuild(StatusPanel& panel) const {
    // A missing data module counts like a negative percentage: nothing is added. 0 is already
    // shown as progress.
    const int percent = m_dataModule ? m_dataModule->searchIndexPercent() : -1;
    if (percent < 0)
        return;
    const QString build = QStringLiteral("Suchindex wird aufgebaut … %1 %").arg(percent);
    panel.text = panel.text.isEmpty() ? build : panel.text + QStringLiteral("  ·  ") + build;
}

// Until the journal takes the calls again, they wait in memory: the user sees that they are
// not in the list yet.
void TCallWindowForm::showJournalState() {
    // Without a data module there is no journal to report on, and the label stays hidden.
    const bool off = m_dataModule && m_dataModule->isJournalOff();
    m_ui->LabJournalAus->setVisible(off);
    if (!off)
        return;
    m_ui->LabJournalAus->setText(
        QStringLiteral("Anrufjournal aus: Anrufe werden aufbewahrt und "
                       "nachgetragen, sobald das Journal wieder geschrieben "
                       "werden kann."));
}

// Opened from the status bar, the menu acts on the device the buttons are bound to.
void TCallWindowForm::statusBarClicked(const QPoint& globalPos) {
    if (!m_links.sip() && !m_links.tapi())
        return;
    // Set before popup(), which returns at once while the menu is still open: the device is fixed
    // at the click, even if the current one changes before an entry is chosen.
    m_popupDevice = m_currentDevice;
    m_ui->PopupStatus->popup(globalPos);
}

} // namespace qvn

/*
 * Connects the tethering settings page, the telephone links and the call window to a colleague
 * network that exists only between a start and a stop. Line states and alarms go out through
 * PublishColleagueEvent; the network's signals come back as dialling, pickup, a window popup or a
 * log refresh. The presence panel doubles as the mark that the network runs: starting builds
 * nothing while it exists, and stopping tears down only when it does. A database has to be set
 * before a start can build anything.
 */
#include "app/ColleagueBinding.h"

#include "app/settings/PageTethering.h"
#include "base/Prompter.h"
#include "callwindow/TCallWindowForm.h"
#include "colleagues/ColleagueNetwork.h"
#include "colleagues/TDFAlarmLog.h"
#include "colleagues/TDFTethChk.h"
#include "colleagues/TDFTethUse.h"
#include "colleagues/peer/LanTethering.h"
#include "data/DbConnection.h"
#include "links/DeviceLinks.h"
#include "widgets/DialogPlacement.h"

namespace qvn {

namespace {
const QString PanelCaption = QStringLiteral("Präsenz-Status");
const QString IdentityMissing =
    QStringLiteral("Das Tethering startet nicht: Name, Vorname und Nebenstelle der "
                   "Identifizierung müssen ausgefüllt sein.");
const QString PasswordMissing =
    QStringLiteral("Das Tethering startet nicht: Es ist kein Gruppen-Passwort eingetragen. Tragen "
                   "Sie es ein und drücken Sie OK oder Übernehmen.");
const QString PasswordQuestion = QStringLiteral(
    "Für das Tethering ist kein Gruppen-Passwort eingetragen.\nOhne Passwortspeicher "
    "(Schlüsselbund) wird es nicht über das Programmende hinaus behalten.\n\n"
    "Gruppen-Passwort:");

// An alarm's type as the colleagues' messages name it.
QString alarmType(AlarmKind kind) {
    switch (kind) {
    case AlarmKind::Hilfe:
        return QStringLiteral("Hilfe");
    case AlarmKind::Feuer:
        return QStringLiteral("Feuer");
    case AlarmKind::Polizei:
        return QStringLiteral("Polizei");
    case AlarmKind::Amok:
        return QStringLiteral("Amok");
    }
    // Reached only by a value outside the four cases; the result is then a null string.
    return {};
}
} // namespace

ColleagueBinding::ColleagueBinding(PageTethering& page, DeviceLinks& links,
                                   TCallWindowForm& callWindow, QObject* parent)
    : QObject(parent)
    , m_page(page)
    , m_settings(page)
    , m_links(links)
    , m_callWindow(callWindow) {
    // Called at every network start, so each service is built from the settings as they stand at
    // that moment.
    makeService = [this] {
        return defaultService();
    };
    connect(&m_page, &PageTethering::activeClicked, this, [this](bool on) {
        guarded([this, on] { on ? StartColleagueNetwork() : StopColleagueNetwork(); });
    });
    connect(&m_page, &PageTethering::diagnosticsToggled, this, &ColleagueBinding::showDiagnostics);
    connect(&m_page, &PageTethering::alarmsToggled, this, &ColleagueBinding::applyAlarmsEnabled);
    connect(&m_callWindow, &TCallWindowForm::alarmRequested, this, [this](AlarmKind kind) {
        PublishColleagueEvent(QStringLiteral("AlarmState"), alarmType(kind),
                              QStringLiteral("Aktiviert"));
    });
    connect(&m_callWindow, &TCallWindowForm::alarmLogRequested, this,
            &ColleagueBinding::showAlarmLog);
    connect(&m_links, &DeviceLinks::linksChanged, this, &ColleagueBinding::subscribeLinks);
    // linksChanged reports only later changes, so links that already exist are picked up here.
    subscribeLinks();
    applyAlarmsEnabled();
}

// The panel shows the network: it goes first.
ColleagueBinding::~ColleagueBinding() {
    delete m_panel;
}

ColleagueNetwork* ColleagueBinding::network() const {
    return m_network.get();
}
TDFTethUse* ColleagueBinding::panel() const {
    return m_panel;
}
TDFTethChk* ColleagueBinding::diagnostics() const {
    return m_diagnostics;
}
TDFAlarmLog* ColleagueBinding::alarmLog() const {
    return m_alarmLog;
}

// While this pointer is null, start() builds no network, so it has to be set before startUp() can
// have its full effect.
void ColleagueBinding::setDatabase(DbConnection* db) {
    m_db = db;
    m_page.attach(db);
}

std::unique_ptr<TetheringService> ColleagueBinding::defaultService() const {
    return std::make_unique<LanTethering>(m_settings.colleagueSettings().peerNetwork());
}

// The settings whose change calls for a restart: settingsApplied() compares this list with the one
// kept at the last start. A setting left out, such as the diagnostics switch, can change without
// interrupting a running network.
QStringList ColleagueBinding::startedWith() const {
    const ColleagueSettings s = m_settings.colleagueSettings();
    return {s.identity(), s.password, s.group, s.multicast, s.port, s.adapter, s.peers};
}

bool ColleagueBinding::identityComplete() {
    if (m_settings.colleagueSettings().identityComplete())
        return true;
    m_page.refuseIncompleteIdentity(IdentityMissing);
    hint(IdentityMissing);
    return false;
}

// Everybody can derive the keys of the empty password: without one the network stays off, and
// "Aktiv" stays checked so that OK or Übernehmen starts it once the password is there.
bool ColleagueBinding::passwordPresent(bool ask) {
    if (m_settings.colleagueSettings().password.isEmpty() && ask) {
        if (const auto entered = prompter().inputText(QStringLiteral("Tethering"), PasswordQuestion,
                                                      QString(), true))
            m_page.setGroupPassword(*entered);
    }
    // The answer went into the page and is read back through the settings, so a cancelled question
    // and an empty entry both end here as a missing password.
    if (!m_settings.colleagueSettings().password.isEmpty())
        return true;
    m_page.showStatus(PasswordMissing);
    return false;
}

void ColleagueBinding::StartColleagueNetwork() {
    start(true);
}

// Does nothing when tethering is inactive or already runs with the same values. If it is active
// but has no panel, for instance because the password was missing until now, this starts it.
void ColleagueBinding::settingsApplied() {
    if (!m_settings.colleagueSettings().active || (m_panel && m_startedWith == startedWith()))
        return;
    guarded([this] {
        // The stop has to come first, because start() keeps an existing panel and its network. The
        // password is not asked for on this path; a missing one only shows the status text.
        StopColleagueNetwork();
        start(false);
    });
}

void ColleagueBinding::start(bool askForPassword) {
    if (!identityComplete())
        return;
    if (!m_panel && m_db) {
        if (!passwordPresent(askForPassword))
            return;
        // Clears an older message before the start, so that an error reported during the start
        // stays visible.
        m_page.showStatus({});
        startNetwork(m_settings.colleagueSettings());
    }
    // Runs whether or not a network was built just now, so the alarm controls follow the settings
    // even without a database.
    const ColleagueSettings settings = m_settings.colleagueSettings();
    m_page.setAlarmsSwitchable(settings.active);
    applyAlarmsEnabled();
}

void ColleagueBinding::startNetwork(const ColleagueSettings& settings) {
    try {
        m_network = std::make_unique<ColleagueNetwork>(makeService(), *m_db, settings.identity(),
                                                       settings.password, settings.group);
    } catch (...) {
        // A failed start unticks the switch and passes the error on to the caller; no panel exists
        // yet, so the next start tries again.
        m_page.setActive(false);
        throw;
    }
    m_panel = new TDFTethUse(*m_network);
    m_startedWith = startedWith();
    // The connections below have the network as sender and end with it, so a restart does not
    // deliver its signals twice.
    ColleagueNetwork* network = m_network.get();
    connect(network, &ColleagueNetwork::serviceError, this,
            [this](const QString& text) { m_page.showStatus(text); });
    connect(network, &ColleagueNetwork::dialRequested, &m_links,
            qOverload<const QString&>(&DeviceLinks::dial));
    connect(network, &ColleagueNetwork::pickupRequested, &m_links,
            qOverload<const QString&>(&DeviceLinks::pickup));
    connect(network, &ColleagueNetwork::callPopupRequested, this, &ColleagueBinding::callPopup);
    connect(network, &ColleagueNetwork::alarmLogChanged, this, [this] {
        if (m_alarmLog)
            m_alarmLog->refresh();
    });
    connect(m_panel, &TDFTethUse::dockRequested, this, &ColleagueBinding::dockPanel);
    dockPanel();
    m_callWindow.setPresenceShown(true);
    if (settings.diagnostics)
        showDiagnostics(true);
}

void ColleagueBinding::StopColleagueNetwork() {
    // The diagnostics window was given the network pointer, so it goes before the network does.
    showDiagnostics(false);
    m_page.showStatus({});
    if (!m_panel)
        return;
    m_panel->Tag = 1;
    m_panel->close();
    m_callWindow.setPresenceShown(false);
    // The panel was built on a reference to the network and therefore has to be deleted first.
    delete m_panel;
    m_network.reset();
}

// The meaning of a and b depends on kind: line word and partner for CallState, alarm type and
// state for AlarmState. A fire alarm thus arrives as AlarmState, "Feuer", "Aktiviert". Other kinds
// are ignored, and without a running network the event is dropped, not queued.
void ColleagueBinding::PublishColleagueEvent(const QString& kind, const QString& a,
                                             const QString& b) {
    if (!m_settings.colleagueSettings().active || !m_network)
        return;
    if (kind == QLatin1String("CallState"))
        m_network->SendCallState(a, b);
    else if (kind == QLatin1String("AlarmState"))
        m_network->SendAlarm(a, b);
}

void ColleagueBinding::startUp() {
    if (m_settings.colleagueSettings().active)
        guarded([this] { StartColleagueNetwork(); });
}

void ColleagueBinding::helpAlarmKey() {
    // The key counts only while alarms are both switched on in the settings and shown in the call
    // window.
    if (m_settings.colleagueSettings().alarms && m_callWindow.alarmsShown())
        PublishColleagueEvent(QStringLiteral("AlarmState"), alarmType(AlarmKind::Hilfe),
                              QStringLiteral("Aktiviert"));
}

// Every link that exists publishes its line states; a link made later subscribes then.
void ColleagueBinding::subscribeLinks() {
    for (DeviceLink* link : m_links.existing()) {
        // linksChanged brings the whole list again; without this check a known link would be
        // connected twice and publish each state twice.
        if (m_subscribed.contains(link))
            continue;
        m_subscribed << link;
        connect(link, &DeviceLink::lineState, this, [this](LineWord word, const QString& partner) {
            PublishColleagueEvent(QStringLiteral("CallState"), lineWordText(word), partner);
        });
    }
    m_subscribed.removeAll(nullptr);
}

void ColleagueBinding::dockPanel() {
    if (!m_panel)
        return;
    m_callWindow.dockPage(m_panel, PanelCaption);
}

// A colleague's phone rings: with my window minimised it comes back on the presence page;
// otherwise only when I am not on the phone myself.
void ColleagueBinding::callPopup() {
    if (m_callWindow.isMinimized()) {
        m_callWindow.showNormal();
    } else if (m_callWindow.onThePhone()) {
        return;
    }
    m_callWindow.show();
    m_callWindow.raise();
    m_callWindow.activateWindow();
    m_callWindow.showPresencePage();
}

// Brings the page's alarm tab and the call window to the same setting; run at construction, on the
// page's switch and at each start that gets through its checks.
void ColleagueBinding::applyAlarmsEnabled() {
    const bool on = m_settings.colleagueSettings().alarms;
    m_page.showAlarmTab(on);
    m_callWindow.setAlarmsShown(on);
}

void ColleagueBinding::showDiagnostics(bool on) {
    if (!on) {
        if (m_diagnostics)
            m_diagnostics->close();
        delete m_diagnostics;
        return;
    }
    if (!m_panel || m_diagnostics)
        return;
    m_diagnostics = new TDFTethChk(m_network.get(), &m_callWindow);
    const QRect panel = m_panel->frameGeometry();
    // The docked panel's own geometry is relative to its parent, so only its width is used and the
    // corner is mapped to the screen. A panel at (100, 50) that is 300 wide puts the window at
    // (400, 50), directly to its right.
    const QPoint at = m_panel->mapToGlobal(QPoint(0, 0));
    moveOnScreen(m_diagnostics, QPoint(at.x() + panel.width(), at.y()), m_panel);
    m_diagnostics->show();
}

void ColleagueBinding::showAlarmLog() {
    guarded([this] {
        if (!m_db)
            return;
        // Created on the first request and reused afterwards. It reads from the database, not the
        // network, so it can be opened while tethering is off.
        if (!m_alarmLog)
            m_alarmLog = new TDFAlarmLog(*m_db, &m_callWindow);
        m_alarmLog->show();
        m_alarmLog->raise();
    });
}

} // namespace qvn

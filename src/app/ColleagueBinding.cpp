#include "app/ColleagueBinding.h"

#include "app/settings/PageTethering.h"
#include "base/Error.h"
#include "base/Prompter.h"
#include "callwindow/TCallWindowForm.h"
#include "colleagues/TDFAlarmLog.h"
#include "colleagues/TDFTethChk.h"
#include "colleagues/TDFTethUse.h"
#include "colleagues/peer/LanTethering.h"
#include "data/DbConnection.h"
#include "links/DeviceLinks.h"
#include "widgets/DialogPlacement.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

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
} // namespace

ColleagueBinding::ColleagueBinding(PageTethering& page, DeviceLinks& links,
                                   TCallWindowForm& callWindow, QObject* parent)
    : QObject(parent)
    , m_page(page)
    , m_links(links)
    , m_callWindow(callWindow) {
    makeService = [this] {
        return defaultService();
    };
    connect(m_page.CBTethering, &QCheckBox::clicked, this, [this](bool on) {
        guarded([this, on] { on ? StartColleagueNetwork() : StopColleagueNetwork(); });
    });
    connect(m_page.CBTethDebug, &QCheckBox::toggled, this, &ColleagueBinding::showDiagnostics);
    connect(m_page.CBTethAlarmierung, &QCheckBox::toggled, this,
            &ColleagueBinding::applyAlarmsEnabled);
    const QList<std::pair<QAction*, QString>> alarms = {
        {m_callWindow.ActionAlarmHilfe, QStringLiteral("Hilfe")},
        {m_callWindow.ActionAlarmFeuer, QStringLiteral("Feuer")},
        {m_callWindow.ActionAlarmPolizei, QStringLiteral("Polizei")},
        {m_callWindow.ActionAlarmAmok, QStringLiteral("Amok")}};
    for (const auto& [action, type] : alarms) {
        connect(action, &QAction::triggered, this, [this, type] {
            PublishColleagueEvent(QStringLiteral("AlarmState"), type, QStringLiteral("Aktiviert"));
        });
    }
    connect(m_callWindow.ActionAlarmLog, &QAction::triggered, this,
            &ColleagueBinding::showAlarmLog);
    connect(&m_links, &DeviceLinks::linksChanged, this, &ColleagueBinding::subscribeLinks);
    subscribeLinks();
    applyAlarmsEnabled();
}

ColleagueBinding::~ColleagueBinding() = default;

TDFTethUse* ColleagueBinding::panel() const {
    return m_panel;
}
TDFTethChk* ColleagueBinding::diagnostics() const {
    return m_diagnostics;
}
TDFAlarmLog* ColleagueBinding::alarmLog() const {
    return m_alarmLog;
}

void ColleagueBinding::setDatabase(DbConnection* db) {
    m_db = db;
    m_page.attach(db);
}

std::unique_ptr<TetheringService> ColleagueBinding::defaultService() const {
    PeerNetwork network;
    network.multicastGroup = QHostAddress(m_page.EdiTethMulticast->text().trimmed());
    if (network.multicastGroup.isNull() || !network.multicastGroup.isMulticast())
        throw Error(QStringLiteral("Die Multicast-Adresse \"%1\" ist keine IPv4-Multicast-Adresse.")
                        .arg(m_page.EdiTethMulticast->text()));
    const int port = m_page.EdiTethPort->text().toInt();
    if (port <= 0 || port > 65535)
        throw Error(QStringLiteral("Der Port \"%1\" ist ungültig (1 bis 65535).")
                        .arg(m_page.EdiTethPort->text()));
    network.port = quint16(port);
    network.adapter = m_page.EdiTethAdapter->text().trimmed();
    for (const QString& peer :
         m_page.EdiTethPeers->text().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (QHostAddress(peer.trimmed()).protocol() != QAbstractSocket::IPv4Protocol)
            throw Error(QStringLiteral("\"%1\" ist keine IPv4-Adresse.").arg(peer.trimmed()));
        network.staticPeers << peer.trimmed();
    }
    return std::make_unique<LanTethering>(network);
}

QString ColleagueBinding::identity() const {
    return m_page.EdiTethName->text() + QStringLiteral(", ") + m_page.EdiTethVorname->text() +
           QStringLiteral(" - ") + m_page.EdiTethNumber->text();
}

QStringList ColleagueBinding::startedWith() const {
    return {identity(),
            m_page.EdiTethPasswort->text(),
            m_page.EdiTethGruppe->text(),
            m_page.EdiTethMulticast->text(),
            m_page.EdiTethPort->text(),
            m_page.EdiTethAdapter->text(),
            m_page.EdiTethPeers->text()};
}

bool ColleagueBinding::identityComplete() {
    for (QLineEdit* part : {m_page.EdiTethName, m_page.EdiTethVorname, m_page.EdiTethNumber}) {
        if (part->text().isEmpty()) {
            m_page.CBTethering->setChecked(false);
            part->setFocus();
            m_page.showStatus(IdentityMissing);
            hint(IdentityMissing);
            return false;
        }
    }
    return true;
}

// Everybody can derive the keys of the empty password: without one the network stays off, and
// "Aktiv" stays checked so that OK or Übernehmen starts it once the password is there.
bool ColleagueBinding::passwordPresent(bool ask) {
    QLineEdit* password = m_page.EdiTethPasswort;
    if (password->text().isEmpty() && ask) {
        if (const auto entered = prompter().inputText(QStringLiteral("Tethering"), PasswordQuestion,
                                                      QString(), true))
            password->setText(*entered);
    }
    if (!password->text().isEmpty())
        return true;
    m_page.showStatus(PasswordMissing);
    return false;
}

void ColleagueBinding::StartColleagueNetwork() {
    start(true);
}

void ColleagueBinding::settingsApplied() {
    if (!m_page.CBTethering->isChecked() || (m_panel && m_startedWith == startedWith()))
        return;
    guarded([this] {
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
        m_page.showStatus({});
        try {
            m_panel = new TDFTethUse(makeService(), *m_db, identity(),
                                     m_page.EdiTethPasswort->text(), m_page.EdiTethGruppe->text());
        } catch (...) {
            m_page.CBTethering->setChecked(false);
            throw;
        }
        m_startedWith = startedWith();
        connect(&m_panel->service(), &TetheringService::error, this,
                [this](const QString& text) { m_page.showStatus(text); });
        connect(m_panel, &TDFTethUse::dialRequested, &m_links,
                qOverload<const QString&>(&DeviceLinks::dial));
        connect(m_panel, &TDFTethUse::pickupRequested, &m_links,
                qOverload<const QString&>(&DeviceLinks::pickup));
        connect(m_panel, &TDFTethUse::callPopupRequested, this, &ColleagueBinding::callPopup);
        connect(m_panel, &TDFTethUse::dockRequested, this, &ColleagueBinding::dockPanel);
        connect(m_panel, &TDFTethUse::alarmLogChanged, this, [this] {
            if (m_alarmLog)
                m_alarmLog->refresh();
        });
        dockPanel();
        m_callWindow.ActTethering->setVisible(true);
        if (m_page.CBTethDebug->isChecked())
            showDiagnostics(true);
    }
    m_page.CBTethAlarmierung->setEnabled(m_page.CBTethering->isChecked());
    applyAlarmsEnabled();
}

void ColleagueBinding::StopColleagueNetwork() {
    showDiagnostics(false);
    m_page.showStatus({});
    if (!m_panel)
        return;
    m_panel->Tag = 1;
    m_panel->close();
    m_callWindow.ActTethering->setVisible(false);
    delete m_panel;
}

void ColleagueBinding::PublishColleagueEvent(const QString& kind, const QString& a,
                                             const QString& b) {
    if (!m_page.CBTethering->isChecked() || !m_panel)
        return;
    if (kind == QLatin1String("CallState"))
        m_panel->SendCallState(a, b);
    else if (kind == QLatin1String("AlarmState"))
        m_panel->SendAlarm(a, b);
}

void ColleagueBinding::startUp() {
    if (m_page.CBTethering->isChecked())
        guarded([this] { StartColleagueNetwork(); });
}

void ColleagueBinding::helpAlarmKey() {
    if (m_page.CBTethAlarmierung->isChecked() && !m_callWindow.CatMenuAlarme->isHidden())
        m_callWindow.ActionAlarmHilfe->trigger();
}

// Every link that exists publishes its line states; a link made later subscribes then.
void ColleagueBinding::subscribeLinks() {
    for (DeviceLink* link : m_links.existing()) {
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
    QTabWidget* pages = m_callWindow.PCClient;
    if (pages->indexOf(m_panel) >= 0)
        return;
    const int current = pages->currentIndex();
    m_panel->setWindowFlag(Qt::Tool, false);
    pages->addTab(m_panel, PanelCaption);
    m_callWindow.allowFloating(m_panel);
    pages->setCurrentIndex(current);
}

// A colleague's phone rings: with my window minimised it comes back on the presence page;
// otherwise only when I am not on the phone myself.
void ColleagueBinding::callPopup() {
    if (m_callWindow.isMinimized()) {
        m_callWindow.showNormal();
    } else if (m_callWindow.ButAuflegen->isEnabled()) {
        return;
    }
    m_callWindow.show();
    m_callWindow.raise();
    m_callWindow.activateWindow();
    m_callWindow.ActTethering->trigger();
}

void ColleagueBinding::applyAlarmsEnabled() {
    const bool on = m_page.CBTethAlarmierung->isChecked();
    QTabWidget* tabs = m_page.PCTethering;
    tabs->setTabVisible(tabs->indexOf(m_page.TSTethAlarme), on);
    m_callWindow.CatMenuAlarme->setVisible(on);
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
    m_diagnostics = new TDFTethChk(m_panel, &m_callWindow);
    const QRect panel = m_panel->frameGeometry();
    const QPoint at = m_panel->mapToGlobal(QPoint(0, 0));
    moveOnScreen(m_diagnostics, QPoint(at.x() + panel.width(), at.y()), m_panel);
    m_diagnostics->show();
}

void ColleagueBinding::showAlarmLog() {
    guarded([this] {
        if (!m_db)
            return;
        if (!m_alarmLog)
            m_alarmLog = new TDFAlarmLog(*m_db, &m_callWindow);
        m_alarmLog->show();
        m_alarmLog->raise();
    });
}

} // namespace qvn

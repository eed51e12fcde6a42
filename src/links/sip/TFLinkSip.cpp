#include "links/sip/TFLinkSip.h"

#include "base/Error.h"
#include "base/Prompter.h"
#include "base/WaitCursor.h"
#include "links/BoundedWait.h"

#include <QGridLayout>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace qvn {

// Debug lines only when asked for (QT_LOGGING_RULES="qvn.links.*.debug=true").
Q_LOGGING_CATEGORY(lcSipLink, "qvn.links.sip", QtInfoMsg)

// The line buttons with the display are the connection view; the call window adopts them.
TFLinkSip::TFLinkSip(std::unique_ptr<TSipClient> client, const DeviceLinkSettings& settings,
                     CallJournal* journal, QObject* parent)
    : DeviceLink(LinkKind::Sip, settings, parent)
    , PanSipLines(new QWidget)
    , MemoDisplaySip(new QPlainTextEdit(PanSipLines))
    , TimerLines(new QTimer(this))
    , SipClient(std::move(client)) {
    setObjectName(QStringLiteral("FLinkSip"));
    setJournal(journal);
    m_loggedState.fill(-1);
    SipClient->setParent(nullptr); // owned here, freed after the lines
    TimerLines->setObjectName(QStringLiteral("TimerLines"));
    TimerLines->setInterval(LampIntervalMs);
    // Call states also change without an event (ringing back, held by the client for a
    // second call): the actions follow with the lamps.
    connect(TimerLines, &QTimer::timeout, this, [this] {
        UpdateLineLamps();
        updateActions();
    });
    buildConnectionView();
    setConnectionView(PanSipLines);
    connectActions();
    connectClientEvents();
    ShowSipDisplay();
    updateActions();
}

// Calls still on the lines end with the client: their journal rows are completed. The
// recorder, the conference and the calls go before the client that made them. The client is
// switched off while it is still held: its de-registration waits in the event loop, where
// the lamps must no longer run.
TFLinkSip::~TFLinkSip() {
    SipClient->blockSignals(true);
    TimerLines->stop();
    m_ringTone.reset();
    m_recorder.reset();
    m_conference.reset();
    for (CallPtr& call : m_lines) {
        if (call)
            guarded([this, &call] { journalCallEnd(call); });
        call.reset();
    }
    guarded([this] {
        SipClient->setActive(false);
        SipClient.reset();
    });
}

void TFLinkSip::buildConnectionView() {
    PanSipLines->setObjectName(QStringLiteral("PanSipLines"));
    auto* grid = new QGridLayout(PanSipLines);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int line = 0; line < LineCount; ++line) {
        auto* button = new QToolButton(PanSipLines);
        button->setObjectName(QStringLiteral("SBtnLine%1").arg(line + 1));
        button->setText(QString::number(line + 1));
        // The Tag counts from 1; SBtnLineClick takes the 1 off again to get the index.
        button->setProperty("Tag", line + 1);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // The row's three buttons share the page's width: the grid alone sizes them, so a
        // long caller name never widens the page (and with it the call window).
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        m_lineButtons[line] = button;
        // The lines fill two rows of three: index 4 goes to row 1, column 1. The display takes row
        // 2 below them.
        grid->addWidget(button, line / 3, line % 3);
        PaintLineLamp(line);
    }
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);
    MemoDisplaySip->setObjectName(QStringLiteral("MemoDisplaySip"));
    MemoDisplaySip->setReadOnly(true);
    grid->addWidget(MemoDisplaySip, 2, 0, 1, 3);
}

const QLoggingCategory& TFLinkSip::logCategory() const {
    return lcSipLink();
}

bool TFLinkSip::clientActive() const {
    return SipClient->Active();
}

bool TFLinkSip::registered() const {
    return SipClient->Active() && SipClient->Registered();
}

QString TFLinkSip::user() const {
    return SipClient->User();
}

QString TFLinkSip::server() const {
    return SipClient->Server();
}

// The journal's own side of a call: without an extension the account's user is the number,
// so no row lacks the called number the call list needs.
QString TFLinkSip::extension() const {
    const QString extension = SipClient->Extension();
    return extension.isEmpty() ? SipClient->User() : extension;
}

void TFLinkSip::reportAudioDevices() {
    guarded([this] {
        Q_EMIT audioDevicesListed(SipClient->GetWaveOutDeviceList(),
                                  SipClient->GetWaveInDeviceList());
    });
}

int TFLinkSip::SelectedWaveInDevice() const {
    return waveDeviceIndex(SipClient->GetWaveInDeviceList(), settings().sipAudio().waveIn);
}

int TFLinkSip::SelectedWaveOutDevice() const {
    return waveDeviceIndex(SipClient->GetWaveOutDeviceList(), settings().sipAudio().waveOut);
}

int TFLinkSip::SelectedWaveRingDevice() const {
    return waveDeviceIndex(SipClient->GetWaveOutDeviceList(), settings().sipAudio().waveRing);
}

LinkResult TFLinkSip::ActivateDevice() {
    const SipAccountSettings account = settings().sipAccount();
    if (account.server.trimmed().isEmpty())
        return LinkResult::Unavailable;
    WaitCursor cursor;
    const bool ok = guarded([this, &account] {
        // The account first: the client listens where its server leads.
        SipClient->setServer(account.server.trimmed());
        SipClient->setUser(account.user.trimmed());
        SipClient->setPassword(account.password);
        SipClient->setProxy(account.proxy.trimmed());
        SipClient->setExtension(account.extension.trimmed());
        if (!SipClient->Active())
            SipClient->setActive(true);
        SipClient->Register();
        Q_EMIT deviceStateChanged();
        Q_EMIT onlineChanged(true);
        TimerLines->start();
    });
    updateActions();
    return ok ? LinkResult::Ok : LinkResult::Failed;
}

// Calls still on the lines end with the client; they are journaled as ended here.
LinkResult TFLinkSip::DeactivateDevice() {
    const bool ok = guarded([this] {
        if (SipClient->Active()) {
            if (SipClient->Registered()) {
                WaitCursor cursor;
                SipClient->UnRegister();
                QPointer<TFLinkSip> self(this);
                waitUntil(UnregisterWaitMs, [self] { return !self || !self->registered(); });
                if (!self)
                    return;
            }
            TimerLines->stop();
            Q_EMIT deviceStateChanged();
            Q_EMIT onlineChanged(false);
            SipClient->setActive(false);
        }
        m_ringTone.reset();
        const auto calls = m_lines;
        for (const CallPtr& call : calls) {
            if (call)
                runCallEndedSteps(call);
        }
    });
    updateActions();
    return ok ? LinkResult::Ok : LinkResult::Failed;
}

LinkResult TFLinkSip::DialNumber(const QString& number) {
    if (!registered())
        return LinkResult::Unavailable;
    const int line = m_lines[m_currentLine] ? freeLine() : m_currentLine;
    const bool ok = guarded([this, line, &number] {
        if (line < 0)
            throw Error(QStringLiteral("Keine freie Leitung."));
        m_currentLine = line;
        placeCall(line, number, QStringLiteral(" DialNumber"));
    });
    UpdateLineLamps();
    updateActions();
    return ok ? LinkResult::Ok : LinkResult::Failed;
}

// The lowest free index wins, and -1 means that no slot is free. A slot counts as taken while it
// holds a call, whatever the call's state.
int TFLinkSip::freeLine() const {
    for (int line = 0; line < LineCount; ++line) {
        if (!m_lines[line])
            return line;
    }
    return -1;
}

CallPtr TFLinkSip::currentCall() const {
    return m_lines[m_currentLine];
}

CallProgress TFLinkSip::callProgress() const {
    const CallPtr call = currentCall();
    if (!call)
        return {};
    switch (call->State()) {
    case csConnecting:
    case csAutConnecting:
        return {QStringLiteral("Verbindungsaufbau")};
    case csRinging:
        return {QStringLiteral("Klingelt")};
    case csActive:
        return {QStringLiteral("Verbunden"), call->Duration()};
    case csHold:
        return {QStringLiteral("Gehalten"), call->Duration()};
    case csTransferring:
    case csAutTransferring:
        return {QStringLiteral("Wird weiterverbunden"), call->Duration()};
    case csDisconnecting:
    case csAutDisconnecting:
    case csInactive:
        break;
    }
    return {QStringLiteral("Beendet")};
}

bool TFLinkSip::hasCalls() const {
    return std::any_of(m_lines.begin(), m_lines.end(),
                       [](const CallPtr& call) { return bool(call); });
}

} // namespace qvn

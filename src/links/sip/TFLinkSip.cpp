#include "links/sip/TFLinkSip.h"

#include "base/Error.h"
#include "base/Prompter.h"
#include "base/WaitCursor.h"
#include "links/BoundedWait.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace qvn {

namespace {
QString textOf(const QPointer<QLineEdit>& edit) {
    return edit ? edit->text() : QString();
}

void fillDeviceBox(QComboBox* box, const QStringList& devices) {
    if (!box)
        return;
    box->clear();
    box->addItem(QStringLiteral("Default"));
    box->addItems(devices);
    box->setCurrentIndex(0);
}

int chosenDevice(const QStringList& devices, const QComboBox* box) {
    return box ? waveDeviceIndex(devices, box->currentText()) : -1;
}
} // namespace

TFLinkSip::TFLinkSip(std::unique_ptr<TSipClient> client, const SipSettingsControls& settings,
                     QCheckBox* debugBox, CallJournal* journal, QWidget* parent)
    : DeviceLink(LinkKind::Sip, debugBox, parent)
    , PanSipLines(new QWidget(this))
    , MemoDisplaySip(new QPlainTextEdit(PanSipLines))
    , TimerLines(new QTimer(this))
    , SipClient(std::move(client))
    , m_settings(settings) {
    setObjectName(QStringLiteral("FLinkSip"));
    setJournal(journal);
    addClearMenu();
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
    guarded([this] { fillAudioDevices(); });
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
        button->setProperty("Tag", line + 1);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // The row's three buttons share the page's width: the grid alone sizes them, so a
        // long caller name never widens the page (and with it the call window).
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        m_lineButtons[line] = button;
        grid->addWidget(button, line / 3, line % 3);
        PaintLineLamp(line);
    }
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);
    MemoDisplaySip->setObjectName(QStringLiteral("MemoDisplaySip"));
    MemoDisplaySip->setReadOnly(true);
    grid->addWidget(MemoDisplaySip, 2, 0, 1, 3);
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

void TFLinkSip::fillAudioDevices() {
    const QStringList out = SipClient->GetWaveOutDeviceList();
    fillDeviceBox(m_settings.waveOut, out);
    fillDeviceBox(m_settings.waveIn, SipClient->GetWaveInDeviceList());
    fillDeviceBox(m_settings.waveRing, out);
}

int TFLinkSip::SelectedWaveInDevice() const {
    return chosenDevice(SipClient->GetWaveInDeviceList(), m_settings.waveIn);
}

int TFLinkSip::SelectedWaveOutDevice() const {
    return chosenDevice(SipClient->GetWaveOutDeviceList(), m_settings.waveOut);
}

int TFLinkSip::SelectedWaveRingDevice() const {
    return chosenDevice(SipClient->GetWaveOutDeviceList(), m_settings.waveRing);
}

int TFLinkSip::ActivateDevice() {
    if (textOf(m_settings.server).trimmed().isEmpty())
        return -2;
    WaitCursor cursor;
    const bool ok = guarded([this] {
        // The account first: the client listens where its server leads.
        SipClient->setServer(textOf(m_settings.server).trimmed());
        SipClient->setUser(textOf(m_settings.user).trimmed());
        SipClient->setPassword(textOf(m_settings.password));
        SipClient->setProxy(textOf(m_settings.proxy).trimmed());
        SipClient->setExtension(textOf(m_settings.extension).trimmed());
        if (!SipClient->Active())
            SipClient->setActive(true);
        SipClient->Register();
        Q_EMIT deviceStateChanged();
        Q_EMIT onlineChanged(true);
        TimerLines->start();
    });
    updateActions();
    return ok ? 0 : -1;
}

// Calls still on the lines end with the client; they are journaled as ended here.
int TFLinkSip::DeactivateDevice() {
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
    return ok ? 0 : -1;
}

int TFLinkSip::DialNumber(const QString& number) {
    if (!registered())
        return -2;
    const int line = m_lines[m_currentLine] ? freeLine() : m_currentLine;
    const bool ok = guarded([this, line, &number] {
        if (line < 0)
            throw Error(QStringLiteral("Keine freie Leitung."));
        m_currentLine = line;
        placeCall(line, number, QStringLiteral(" DialNumber"));
    });
    UpdateLineLamps();
    updateActions();
    return ok ? 0 : -1;
}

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

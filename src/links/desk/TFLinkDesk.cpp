/*
 * Turns the dialog documents of a subscription into call events. ActivateDevice() starts the
 * subscription; each document then goes through apply(), which ends the calls a full one no longer
 * lists and passes the listed dialogs to dialogChanged() to begin, connect or end a call. m_calls,
 * keyed by dialog id, tells a new call from a known one. These steps emit line words for the call
 * window and go to the journal recorder, while dialing only shows a hint.
 */
#include "links/desk/TFLinkDesk.h"

#include "base/Prompter.h"
#include "links/JournalNumber.h"
#include "telephony/desk/DialogSubscription.h"

#include <QAction>
#include <QLabel>
#include <QLoggingCategory>

namespace qvn {

// Debug lines only when asked for (QT_LOGGING_RULES="qvn.links.*.debug=true").
Q_LOGGING_CATEGORY(lcDeskLink, "qvn.links.desk", QtInfoMsg)

namespace {
// Sent with the Disconnect and End words in the place where the other line words carry the number.
const QString CallOver = QStringLiteral("0");

bool ringing(DialogInfoDialog::State state) {
    return state == DialogInfoDialog::State::Early || state == DialogInfoDialog::State::Proceeding;
}
} // namespace

TFLinkDesk::TFLinkDesk(const DeviceLinkSettings& settings, CallJournal* journal, QObject* parent)
    : DeviceLink(LinkKind::Desk, settings, parent)
    , m_subscription(new DialogSubscription(this)) {
    setJournal(journal);
    setObjectName(QStringLiteral("FLinkDesk"));
    auto* view = new QLabel(QStringLiteral("Tischtelefon"));
    view->setObjectName(QStringLiteral("LabDeskPhone"));
    view->setAlignment(Qt::AlignCenter);
    setConnectionView(view);
    connect(m_subscription, &DialogSubscription::subscribedChanged, this, [this](bool on) {
        log(on ? QStringLiteral(" Abonniert: ") + extension()
               : QStringLiteral(" Tischtelefon: keine Verbindung"));
        Q_EMIT deviceStateChanged();
        Q_EMIT onlineChanged(on);
    });
    connect(m_subscription, &DialogSubscription::dialogInfoReceived, this,
            [this](const DialogInfo& info) { guarded([&] { apply(info); }); });
    connect(m_subscription, &DialogSubscription::dialogInfoRefused, this,
            [this](const QString& reason) { log(QStringLiteral(" Verworfen: ") + reason); });
    connect(m_subscription, &DialogSubscription::sipTraffic, this,
            [this](const QString& direction, const QByteArray& message) {
                // Checked before the message is decoded and trimmed, so SIP traffic costs next to
                // nothing while debugging is off.
                if (!debugging())
                    return;
                log(QLatin1Char(' ') + direction + QLatin1Char(':'));
                logLineAsIs(QString::fromUtf8(message).trimmed());
                logLineAsIs(QString());
            });
    // Called here because a virtual call in the base constructor would not reach this override.
    updateActions();
}

TFLinkDesk::~TFLinkDesk() {
    // The subscription is a child object and is freed only after this class's members. Silenced,
    // it can't run the handlers above once m_calls is gone.
    m_subscription->blockSignals(true);
}

const QLoggingCategory& TFLinkDesk::logCategory() const {
    return lcDeskLink();
}

QString TFLinkDesk::notDrivableHint() {
    return QStringLiteral("Das Tischtelefon wird nur beobachtet: Es nimmt keine Befehle über "
                          "uaCSTA an. Bedienen Sie den Anruf am Telefon.");
}

QString TFLinkDesk::extension() const {
    return settings().deskPhone().extension.trimmed();
}

bool TFLinkDesk::isDeviceActive() const {
    return m_subscription->isSubscribed();
}

LinkResult TFLinkDesk::ActivateDevice() {
    const DeskPhoneSettings s = settings().deskPhone();
    // Blanks count as missing. This case returns without a message, unlike the failed start below.
    if (s.server.trimmed().isEmpty() || s.extension.trimmed().isEmpty())
        return LinkResult::Unavailable;
    if (!m_subscription->start({s.server, s.extension, s.user, s.password})) {
        prompter().message(caption::Warning,
                           QStringLiteral("Die Telefonanlage \"%1\" kann nicht erreicht werden: "
                                          "Bitte Adresse und Port prüfen.")
                               .arg(s.server));
        return LinkResult::Failed;
    }
    // Ok only means the subscription was started; onlineChanged follows when the subscription
    // reports its state.
    log(QStringLiteral(" Abonniere Dialoge von ") + s.extension + QStringLiteral(" bei ") +
        s.server);
    Q_EMIT deviceStateChanged();
    return LinkResult::Ok;
}

LinkResult TFLinkDesk::DeactivateDevice() {
    m_subscription->stop();
    // A copy of the ids, because end() erases from m_calls. The calls are journaled as ended now,
    // even if the phone goes on talking.
    const QStringList open = m_calls.keys();
    for (const QString& id : open)
        end(id);
    Q_EMIT deviceStateChanged();
    return LinkResult::Ok;
}

LinkResult TFLinkDesk::DialNumber(const QString& number) {
    prompter().message(caption::Info, notDrivableHint() + QStringLiteral("\nNummer: ") + number);
    return LinkResult::Unavailable;
}

// Nothing the phone does can be started from here: every action stays disabled and says why.
void TFLinkDesk::updateActions() {
    for (QAction* a : actions()) {
        a->setEnabled(false);
        a->setToolTip(notDrivableHint());
    }
}

// A full document lists every dialog: one that is missing is over.
void TFLinkDesk::apply(const DialogInfo& info) {
    // A partial document skips this check, so calls it doesn't mention stay open. The ids are
    // collected first, as erasing inside the loop would invalidate its iterator.
    if (info.full) {
        QStringList gone;
        for (auto it = m_calls.cbegin(); it != m_calls.cend(); ++it) {
            const bool listed =
                std::any_of(info.dialogs.begin(), info.dialogs.end(),
                            [&](const DialogInfoDialog& d) { return d.id == it.key(); });
            if (!listed)
                gone << it.key();
        }
        for (const QString& id : gone)
            end(id);
    }
    for (const DialogInfoDialog& dialog : info.dialogs)
        dialogChanged(dialog);
}

void TFLinkDesk::dialogChanged(const DialogInfoDialog& dialog) {
    using State = DialogInfoDialog::State;
    if (dialog.state == State::Terminated) {
        end(dialog.id);
        return;
    }
    // A dialog first seen when already confirmed begins here and connects just below, in the same
    // pass.
    if (!m_calls.contains(dialog.id))
        begin(dialog);
    Call& call = m_calls[dialog.id];
    // The flag makes repeated Confirmed reports harmless: the connect time is journaled and the
    // line word sent once per call.
    if (dialog.state == State::Confirmed && !call.connected) {
        call.connected = true;
        const int rows = journalRecorder().connected(call.journal, QDateTime::currentDateTime());
        log(QStringLiteral(" Verbunden: ") + call.number +
            QStringLiteral(" UpdRecordLogConnect->RowsAffected = ") + QString::number(rows));
        Q_EMIT lineState(LineWord::Connect, call.number);
    }
}

JournalCall TFLinkDesk::journalCall(const DialogInfoDialog& dialog) {
    JournalCall c;
    // The mask clears the top bit, so the id is never negative as an int.
    c.callId = int(qHash(dialog.id + dialog.callId) & 0x7fffffff);
    c.handle = m_nextHandle++;
    c.incoming = dialog.incoming;
    c.outgoing = !dialog.incoming;
    // Only an outgoing number is converted with the dialing rules; a caller's number is kept as
    // reported.
    const QString remote =
        dialog.incoming ? dialog.remoteNumber
                        : JournalNumber(dialog.remoteNumber, dialingSettings().dialingRules());
    // The extension fills this side: a call from 123 to extension 20 gets caller 123 and called
    // 20, an outgoing one the reverse.
    c.calledNumber = c.incoming ? extension() : remote;
    c.callerNumber = c.incoming ? remote : extension();
    (c.incoming ? c.callerName : c.calledName) = dialog.remoteName;
    return c;
}

void TFLinkDesk::begin(const DialogInfoDialog& dialog) {
    Call call{journalCall(dialog), dialog.remoteNumber, false};
    // Stored before any signal goes out, so hasCalls() is already true for the receivers.
    // connected starts as false in every case; dialogChanged() sets it.
    m_calls.insert(dialog.id, call);
    journalRecorder().began(call.journal);
    log(QStringLiteral(" Anruf ") +
        (dialog.incoming ? QStringLiteral("von ") : QStringLiteral("an ")) + dialog.remoteNumber +
        QStringLiteral(" (") + dialog.id + QLatin1Char(')'));
    if (dialog.incoming) {
        Q_EMIT incomingCallBegan(dialog.remoteName, dialog.remoteNumber);
        // An incoming call that no longer rings, such as one already answered, gets Begin; Connect
        // then follows from dialogChanged().
        Q_EMIT lineState(ringing(dialog.state) || dialog.state == DialogInfoDialog::State::Trying
                             ? LineWord::Call
                             : LineWord::Begin,
                         dialog.remoteNumber);
        // A caller without a number still gets the signals above, but there is no number to
        // announce.
        if (!dialog.remoteNumber.isEmpty())
            Q_EMIT callerNumberKnown(dialog.remoteNumber);
    } else {
        Q_EMIT lineState(LineWord::Begin, dialog.remoteNumber);
    }
}

void TFLinkDesk::end(const QString& id) {
    const auto it = m_calls.constFind(id);
    // A dialog that ends without having begun here, or is reported ended twice, changes nothing.
    if (it == m_calls.cend())
        return;
    // Copied and erased before the signals: receivers asking hasCalls() and the search for a
    // remaining call must no longer find it, yet its number and journal data are needed below.
    const Call call = *it;
    m_calls.erase(it);
    Q_EMIT lineState(LineWord::Disconnect, CallOver);
    Q_EMIT callEnded(call.journal.incoming);
    if (journalRecorder().hasJournal()) {
        const JournalEnd rows = journalRecorder().ended(call.journal, QDateTime::currentDateTime());
        log(QStringLiteral(" Ende: ") + call.number +
            QStringLiteral(" UpdRecordLogCallEnd->RowsAffected = ") + QString::number(rows.ended));
    }
    reportRemainingCall();
}

void TFLinkDesk::reportRemainingCall() {
    // End goes first, so a remaining call's word is the last one received: after a second call
    // ends, a held one that was connected shows as Connect again with its number.
    Q_EMIT lineState(LineWord::End, CallOver);
    // One call is reported at most; with several left it is the first in the hash's order, which
    // is not the order they began in.
    for (const Call& call : std::as_const(m_calls)) {
        Q_EMIT lineState(call.connected
                             ? LineWord::Connect
                             : (call.journal.incoming ? LineWord::Call : LineWord::Begin),
                         call.number);
        return;
    }
}

} // namespace qvn

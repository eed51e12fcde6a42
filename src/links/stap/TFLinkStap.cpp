/*
 * Dials through a telephone system by sending it one UDP datagram that names the extension and the
 * number. Nothing that comes back is evaluated, only logged, so a dial is journaled as begun,
 * reported as LineWord::Begin and followed by LineWord::End when a timer runs out. ActivateDevice
 * binds the port for listening, while each dial releases it, binds it again, sends, pauses and
 * closes it, which leaves the link inactive afterwards. The helpers report errors by throwing, and
 * guarded() turns them into LinkResult::Failed for the callers.
 */
#include "links/stap/TFLinkStap.h"

#include "base/Error.h"
#include "base/NumberTranslator.h"
#include "base/Prompter.h"
#include "links/JournalNumber.h"
#include "links/TypedNumber.h"
#include "telephony/stap/StapDatagram.h"

#include <QAction>
#include <QHostInfo>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QNetworkDatagram>
#include <QPlainTextEdit>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>

namespace qvn {

// Debug lines only when asked for (QT_LOGGING_RULES="qvn.links.*.debug=true").
Q_LOGGING_CATEGORY(lcStapLink, "qvn.links.stap", QtInfoMsg)

namespace {
// Accepts 1 to 65535 with blanks around it. Port 0 is refused because binding to it would let the
// system pick an arbitrary port, and 70000 would not fit into 16 bits.
quint16 portNumber(const QString& text) {
    bool ok = false;
    const uint port = text.trimmed().toUInt(&ok);
    if (!ok || port == 0 || port > 65535)
        throw Error(QStringLiteral("'%1' ist kein gültiger Port").arg(text));
    return static_cast<quint16>(port);
}

// An address literal is used as it stands. A name is looked up with fromName(), which blocks the
// calling thread until the answer is there, and the first address found is taken.
QHostAddress resolve(const QString& host) {
    if (host.trimmed().isEmpty())
        throw Error(QStringLiteral("Kein Host für STAP angegeben."));
    const QHostAddress literal(host.trimmed());
    if (!literal.isNull())
        return literal;
    const QHostInfo info = QHostInfo::fromName(host.trimmed());
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
        throw Error(
            QStringLiteral("Der Host '%1' ist nicht erreichbar: %2").arg(host, info.errorString()));
    return info.addresses().constFirst();
}
} // namespace

// The display is the connection view; the call window adopts it.
TFLinkStap::TFLinkStap(const DeviceLinkSettings& settings, CallJournal* journal, QObject* parent)
    : DeviceLink(LinkKind::Stap, settings, parent)
    , ipwUDP(new QUdpSocket(this))
    , MemoDisplayStap(new QPlainTextEdit)
    , TimClearDisplayStap(new QTimer(this))
    , TimSetUpOver(new QTimer(this)) {
    setJournal(journal);
    setObjectName(QStringLiteral("FLinkStap"));
    ipwUDP->setObjectName(QStringLiteral("ipwUDP"));
    MemoDisplayStap->setObjectName(QStringLiteral("MemoDisplayStap"));
    MemoDisplayStap->setReadOnly(true);
    // The display is registered as the connection view before its first text is set.
    setConnectionView(MemoDisplayStap);
    ClearStapDisplay();
    TimClearDisplayStap->setObjectName(QStringLiteral("TimClearDisplayStap"));
    TimClearDisplayStap->setInterval(DisplayMs);
    TimClearDisplayStap->setSingleShot(true);
    // Runs DisplayMs after the last text was shown, since ShowStapDisplay() restarts the timer
    // each time.
    connect(TimClearDisplayStap, &QTimer::timeout, this, [this] {
        ClearStapDisplay();
        Q_EMIT displayCleared();
    });
    TimSetUpOver->setObjectName(QStringLiteral("TimSetUpOver"));
    TimSetUpOver->setInterval(SetUpMs);
    TimSetUpOver->setSingleShot(true);
    // No message ends a call on this link, so the line state returns to End once SetUpMs have
    // passed since the last dial.
    connect(TimSetUpOver, &QTimer::timeout, this,
            [this] { Q_EMIT lineState(LineWord::End, QStringLiteral("0")); });
    connect(ipwUDP, &QUdpSocket::readyRead, this, &TFLinkStap::ipwUDPDataIn);
    connect(ipwUDP, &QUdpSocket::errorOccurred, this, &TFLinkStap::ipwUDPError);
    QAction* call = action(QStringLiteral("CallAction"));
    connect(call, &QAction::triggered, this, [this] { guarded([this] { CallActionExecute(); }); });
}

TFLinkStap::~TFLinkStap() {
    // Freeing the link closes the port without telling a call window that may be gone.
    ipwUDP->blockSignals(true);
    ipwUDP->close();
}

const QLoggingCategory& TFLinkStap::logCategory() const {
    return lcStapLink();
}

QString TFLinkStap::displayIdleText() {
    return QStringLiteral("STAP bereit");
}

// Only a bound socket counts as active, so the link is also active for the short time in which a
// dial holds the port.
bool TFLinkStap::isDeviceActive() const {
    return ipwUDP->state() == QAbstractSocket::BoundState;
}

void TFLinkStap::openPort(const QString& port) {
    // The text is checked before the socket is touched, so a bad port number leaves the socket as
    // it was.
    const quint16 local = portNumber(port);
    // Shared: the telephone system answers to this port, and a local peer on the same port
    // (a gateway on this machine) must not lock the link out.
    if (!ipwUDP->bind(QHostAddress::AnyIPv4, local,
                      QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
        throw Error(QStringLiteral("Der UDP-Port %1 kann nicht geöffnet werden: %2")
                        .arg(local)
                        .arg(ipwUDP->errorString()));
    // The port is ready to send as soon as it is bound.
    Q_EMIT deviceStateChanged();
    log(QStringLiteral(" ReadyToSend"));
}

// Closes without a signal; DeactivateDevice() is the variant that also announces the change.
void TFLinkStap::closePort() {
    ipwUDP->close();
}

LinkResult TFLinkStap::ActivateDevice() {
    const bool ok = guarded([this] {
        // A bound socket cannot be bound again. Closing it first also lets a changed port setting
        // take effect.
        if (isDeviceActive())
            closePort();
        openPort(settings().stapSettings().port);
    });
    return ok ? LinkResult::Ok : LinkResult::Failed;
}

LinkResult TFLinkStap::DeactivateDevice() {
    closePort();
    Q_EMIT deviceStateChanged();
    return LinkResult::Ok;
}

LinkResult TFLinkStap::DialNumber(const QString& number) {
    const StapSettings s = settings().stapSettings();
    return DialNumber(number, s.host, s.extension, s.commandLine, s.port);
}

LinkResult TFLinkStap::DialNumber(const QString& number, const QString& host,
                                  const QString& extension, const QString& commandLine,
                                  const QString& port) {
    // A listening port is released first so that sendDial() can bind it anew, and listeners are
    // told that the link is no longer active.
    if (isDeviceActive())
        DeactivateDevice();
    const bool ok = guarded([&] { sendDial(number, host, extension, commandLine, port); });
    // sendDial() closes the port itself when it succeeds. This covers an exception thrown after
    // the port was opened, such as a failed send.
    if (isDeviceActive())
        closePort();
    return ok ? LinkResult::Ok : LinkResult::Failed;
}

void TFLinkStap::sendDial(const QString& number, const QString& host, const QString& extension,
                          const QString& commandLine, const QString& port) {
    // The datagram carries digits only: a feature code would go out as a different number.
    if (number.contains(u'*') || number.contains(u'#'))
        throw Error(QStringLiteral("Über STAP lassen sich nur Ziffern wählen; \"%1\" enthält * "
                                   "oder # und wird nicht gewählt.")
                        .arg(number));
    // The command, the host and the port are worked out before the port is opened, so an error in
    // one of them sends nothing and leaves nothing open.
    const QString command = StapCommandText(commandLine, extension, number);
    const QByteArray datagram = StapDialDatagram(command);
    const QHostAddress remote = resolve(host);
    // The same number serves as the local and the remote port: with "5000" the datagram goes from
    // port 5000 to port 5000.
    const quint16 remotePort = portNumber(port);
    openPort(port);
    // writeDatagram() returns the number of bytes sent, or -1 on failure, so anything but the full
    // size is an error.
    if (ipwUDP->writeDatagram(datagram, remote, remotePort) != datagram.size())
        throw Error(QStringLiteral("Der STAP-Befehl konnte nicht gesendet werden: %1")
                        .arg(ipwUDP->errorString()));
    // The telephone system's own client pauses before closing; kept for its sake.
    QThread::msleep(SendWaitMs);
    closePort();
    // From here on the datagram is out. A dial that failed earlier leaves no journal row and no
    // line state.
    log(QStringLiteral(": ") + command);
    log(QStringLiteral(": Verbinde ") + extension + QStringLiteral(" mit ") + number);
    JournalCall call;
    call.outgoing = true;
    // The log line and the line state carry the number as dialled, while the journal gets the form
    // that JournalNumber() makes with the dialling rules.
    call.calledNumber = JournalNumber(number, dialingSettings().dialingRules());
    call.callerName = QStringLiteral("0");
    call.callerNumber = extension;
    journalRecorder().began(call);
    Q_EMIT lineState(LineWord::Begin, number);
    // Starting a running timer begins its interval again, so a second dial puts off the End of the
    // first.
    TimSetUpOver->start();
}

void TFLinkStap::updateActions() {
    action(QStringLiteral("CallAction"))->setEnabled(dialField() && !dialField()->text().isEmpty());
}

void TFLinkStap::CallActionExecute() {
    QLineEdit* field = dialField();
    if (!field || field->text().isEmpty()) {
        prompter().message(caption::Info, QStringLiteral("Keine wählbare Nummer gefunden!"));
    } else {
        const QString dial = typedDialForm(field->text());
        // If typedDialForm() yields nothing, the typed text stays in the field and
        // dialedFromCallWindow is not emitted.
        if (dial.isEmpty())
            return;
        const StapSettings s = settings().stapSettings();
        DialNumber(dial, s.host, s.extension, s.commandLine, s.port);
        field->clear();
        ShowStapDisplay(QStringLiteral("rufe: ") + dial);
    }
    Q_EMIT dialedFromCallWindow();
}

// Replaces the idle text and starts the countdown that brings it back.
void TFLinkStap::ShowStapDisplay(const QString& text) {
    Q_EMIT displayShown();
    MemoDisplayStap->setPlainText(text);
    TimClearDisplayStap->start();
}

void TFLinkStap::ClearStapDisplay() {
    MemoDisplayStap->setPlainText(displayIdleText());
}

void TFLinkStap::ipwUDPDataIn() {
    while (ipwUDP->hasPendingDatagrams()) {
        // Each datagram is taken off the socket even when nothing is logged, because readyRead is
        // not emitted again while one is left unread.
        const QNetworkDatagram datagram = ipwUDP->receiveDatagram();
        if (!debugging())
            continue;
        // Latin-1 maps each byte to one character, so the payload needs no valid encoding to be
        // logged.
        log(QStringLiteral(" Empfangen: ") + QString::fromLatin1(datagram.data()));
        logLineAsIs(QStringLiteral("- von Adresse: ") + datagram.senderAddress().toString());
        logLineAsIs(QStringLiteral("- von Port: ") + QString::number(datagram.senderPort()));
    }
}

// Only logs the socket's error; bind and send failures reach the user through the exceptions of
// openPort() and sendDial().
void TFLinkStap::ipwUDPError() {
    log(QStringLiteral("Error: ") + QString::number(ipwUDP->error()) + QLatin1Char(' ') +
        ipwUDP->errorString());
}

} // namespace qvn

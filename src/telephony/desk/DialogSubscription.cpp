/*
 * Keeps one SIP subscription to an extension's dialogs alive over a connected UDP socket and
 * reports the documents that arrive. start() leads through resubscribe(), a name lookup if needed,
 * connectSocket() and newSubscription() to sendSubscribe(), which also serves refreshes and
 * answers to a challenge. readDatagrams() passes responses to handleResponse(), which sets the
 * refresh timer, and requests to handleRequest(), which answers and reports NOTIFYs. Failures end
 * in lost(), whose retry timer starts again at resubscribe(). The request under way is held in the
 * m_pending members, and m_callId with the two tags ties both directions to one dialog.
 */
#include "telephony/desk/DialogSubscription.h"

#include <QHostInfo>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QUdpSocket>

namespace qvn {

namespace {
QString randomToken() {
    return QString::number(QRandomGenerator::global()->generate64(), 36);
}
} // namespace

DialogSubscription::DialogSubscription(QObject* parent)
    : QObject(parent) {
    m_refresh.setSingleShot(true);
    m_retry.setSingleShot(true);
    m_retransmit.setSingleShot(true);
    connect(&m_refresh, &QTimer::timeout, this, &DialogSubscription::sendSubscribe);
    connect(&m_retry, &QTimer::timeout, this, &DialogSubscription::resubscribe);
    connect(&m_retransmit, &QTimer::timeout, this, &DialogSubscription::retransmit);
}

DialogSubscription::~DialogSubscription() {
    stop();
}

bool DialogSubscription::start(const DialogSubscriptionAccount& account) {
    // Comes before m_account is replaced: the request that ends the old subscription is still
    // built from the old account.
    stop();
    m_account = account;
    QString host = account.server.trimmed();
    m_serverPort = 5060;
    const qsizetype colon = host.lastIndexOf(u':');
    // A colon splits off the port, as in "pbx:5070"; a text ending in "]" is a bracketed address
    // without a port, whose colons belong to the address.
    if (colon > 0 && !host.endsWith(u']')) {
        bool ok = false;
        const uint port = host.mid(colon + 1).toUInt(&ok);
        if (!ok || port == 0 || port > 65535)
            return false;
        m_serverPort = quint16(port);
        host = host.left(colon);
    }
    m_serverHost = host;
    if (host.isEmpty() || account.extension.trimmed().isEmpty())
        return false;
    m_serverAddress = QHostAddress(host.remove(u'[').remove(u']'));
    // Set before resubscribe(), whose lookup result is dropped while this is false. Returning true
    // means only that the attempt has begun; success arrives through subscribedChanged.
    m_started = true;
    resubscribe();
    return true;
}

// A name is looked up again on every new start: the telephone system may have moved.
void DialogSubscription::resubscribe() {
    if (!QHostAddress(m_serverHost).isNull()) {
        connectSocket();
        newSubscription();
        return;
    }
    // Each new lookup and each stop() raises the number, so a result that comes late, after a stop
    // or another start, finds a different one and is dropped.
    const int generation = ++m_lookupGeneration;
    QHostInfo::lookupHost(m_serverHost, this, [this, generation](const QHostInfo& info) {
        if (!m_started || generation != m_lookupGeneration)
            return;
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
            Q_EMIT sipTraffic(QStringLiteral("nicht gefunden"), m_serverHost.toUtf8());
            m_retry.start(retryMs);
            return;
        }
        m_serverAddress = info.addresses().constFirst();
        connectSocket();
        newSubscription();
    });
}

// Has to run before newSubscription(): the Call-ID, Via and Contact take their local address from
// the connected socket.
void DialogSubscription::connectSocket() {
    delete m_socket;
    m_socket = new QUdpSocket(this);
    m_socket->connectToHost(m_serverAddress, m_serverPort);
    connect(m_socket, &QUdpSocket::readyRead, this, &DialogSubscription::readDatagrams);
}

void DialogSubscription::stop() {
    m_refresh.stop();
    m_retry.stop();
    m_retransmit.stop();
    // Needs the socket, so it comes before the delete. The request is sent once and its answer is
    // not awaited: the timer that sendSubscribe() started is stopped at once.
    if (m_started && m_subscribed && m_socket) {
        m_pendingExpires = 0;
        sendSubscribe();
        m_retransmit.stop();
    }
    m_started = false;
    ++m_lookupGeneration;
    delete m_socket;
    m_socket = nullptr;
    setSubscribed(false);
}

// A fresh Call-ID, From tag and counters make this a new dialog to the telephone system;
// m_lastVersion goes back because a new subscription counts its versions anew. m_challenge is
// kept, so the first request can already carry credentials.
void DialogSubscription::newSubscription() {
    m_callId = randomToken() + QLatin1Char('@') + m_socket->localAddress().toString();
    m_fromTag = randomToken();
    m_toTag.clear();
    m_lastVersion = -1;
    m_cseq = 0;
    m_challengeAnswered = false;
    m_pendingExpires = expiresSeconds;
    sendSubscribe();
}

QString DialogSubscription::requestUri() const {
    return QStringLiteral("sip:%1@%2").arg(m_account.extension.trimmed(), m_serverHost);
}

QString DialogSubscription::localContact() const {
    return QStringLiteral("<sip:%1@%2:%3>")
        .arg(m_account.extension.trimmed(), m_socket->localAddress().toString())
        .arg(m_socket->localPort());
}

void DialogSubscription::sendSubscribe() {
    if (!m_socket)
        return;
    // 0 is kept, as stop() set it to end the subscription; otherwise the full life is asked for
    // again.
    if (m_pendingExpires != 0)
        m_pendingExpires = expiresSeconds;
    // A new number and branch for each request, also for one repeated with credentials; only
    // retransmissions reuse the bytes in m_pending.
    ++m_cseq;
    m_pendingBranch = QStringLiteral("z9hG4bK") + randomToken();
    const QString user =
        m_account.user.trimmed().isEmpty() ? m_account.extension.trimmed() : m_account.user;
    SipMessage m;
    m.method = QStringLiteral("SUBSCRIBE");
    m.uri = requestUri();
    m.addHeader(QStringLiteral("Via"), QStringLiteral("SIP/2.0/UDP %1:%2;branch=%3;rport")
                                           .arg(m_socket->localAddress().toString())
                                           .arg(m_socket->localPort())
                                           .arg(m_pendingBranch));
    m.addHeader(QStringLiteral("Max-Forwards"), QStringLiteral("70"));
    m.addHeader(QStringLiteral("From"), QStringLiteral("<%1>;tag=%2").arg(requestUri(), m_fromTag));
    m.addHeader(QStringLiteral("To"),
                m_toTag.isEmpty() ? QStringLiteral("<%1>").arg(requestUri())
                                  : QStringLiteral("<%1>;tag=%2").arg(requestUri(), m_toTag));
    m.addHeader(QStringLiteral("Call-ID"), m_callId);
    m.addHeader(QStringLiteral("CSeq"), QStringLiteral("%1 SUBSCRIBE").arg(m_cseq));
    m.addHeader(QStringLiteral("Contact"), localContact());
    m.addHeader(QStringLiteral("Event"), QStringLiteral("dialog"));
    m.addHeader(QStringLiteral("Accept"), QStringLiteral("application/dialog-info+xml"));
    m.addHeader(QStringLiteral("Expires"), QString::number(m_pendingExpires));
    m.addHeader(QStringLiteral("User-Agent"), QStringLiteral("Quorvin"));
    if (!m_challenge.isEmpty()) {
        const QString auth = digestAuthorization(m_challenge, user, m_account.password, m.method,
                                                 m.uri, randomToken());
        if (!auth.isEmpty())
            m.addHeader(m_challengeHeader, auth);
    }
    m_pending = m.toBytes();
    m_retransmitInterval = retransmitMs;
    m_retransmitWaited = 0;
    send(m);
    m_retransmit.start(m_retransmitInterval);
}

void DialogSubscription::send(const SipMessage& message) {
    const QByteArray bytes = message.toBytes();
    Q_EMIT sipTraffic(QStringLiteral("gesendet"), bytes);
    m_socket->write(bytes);
}

void DialogSubscription::retransmit() {
    // With 500 and 8000 ms the request goes out at 0, 500, 1500, 3500 and 7500 ms. The last wait
    // is cut to the remaining 500 ms, and the uncut interval of 8000 added here then passes the
    // limit, so lost() runs at 8000 ms.
    m_retransmitWaited += m_retransmitInterval;
    if (m_retransmitWaited >= giveUpMs) {
        lost();
        return;
    }
    m_socket->write(m_pending);
    m_retransmitInterval *= 2;
    m_retransmit.start(qMin<qint64>(m_retransmitInterval, giveUpMs - m_retransmitWaited));
}

// The subscription is gone: shown, and tried again from the start later.
void DialogSubscription::lost() {
    m_retransmit.stop();
    m_refresh.stop();
    setSubscribed(false);
    if (!m_started)
        return;
    m_retry.start(retryMs);
}

void DialogSubscription::setSubscribed(bool subscribed) {
    if (m_subscribed == subscribed)
        return;
    m_subscribed = subscribed;
    Q_EMIT subscribedChanged(subscribed);
}

void DialogSubscription::readDatagrams() {
    while (m_socket && m_socket->hasPendingDatagrams()) {
        // One byte above the limit is read, so a longer datagram does not look like one that just
        // fits.
        const QByteArray bytes = m_socket->receiveDatagram(MaxSipMessageBytes + 1).data();
        if (bytes.isEmpty())
            continue;
        Q_EMIT sipTraffic(QStringLiteral("empfangen"), bytes);
        const auto message = parseSipMessage(bytes);
        if (!message)
            continue;
        if (message->isResponse())
            handleResponse(*message);
        else
            handleRequest(*message);
    }
}

void DialogSubscription::handleResponse(const SipMessage& response) {
    // Only the answer to the request under way counts.
    if (headerParameter(response.header(QStringLiteral("Via")), QStringLiteral("branch")) !=
            m_pendingBranch ||
        response.header(QStringLiteral("Call-ID")) != m_callId)
        return;
    if (response.status < 200)
        return;
    m_retransmit.stop();
    // A duplicate of this answer no longer matches and is dropped.
    m_pendingBranch.clear();
    const int status = response.status;
    if (status == 401 || status == 407) {
        const QString header = status == 401 ? QStringLiteral("WWW-Authenticate")
                                             : QStringLiteral("Proxy-Authenticate");
        const QString challenge = response.header(header);
        const bool stale = digestChallengeParameter(challenge, QStringLiteral("stale"))
                               .compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        // A second challenge in a row counts as refused credentials, unless stale says that only
        // the nonce was too old; then the new one is answered.
        if (challenge.isEmpty() || (m_challengeAnswered && !stale)) {
            lost();
            return;
        }
        m_challenge = challenge;
        m_challengeHeader =
            status == 401 ? QStringLiteral("Authorization") : QStringLiteral("Proxy-Authorization");
        m_challengeAnswered = true;
        sendSubscribe();
        return;
    }
    m_challengeAnswered = false;
    if (m_pendingExpires == 0)
        return;
    if (status >= 300) {
        // A refresh of a subscription the telephone system no longer knows: a new one at once.
        if (!m_toTag.isEmpty()) {
            setSubscribed(false);
            // newSubscription() clears m_toTag, so if this request is refused as well, before a
            // NOTIFY has set the tag, it goes to lost() and waits instead of looping.
            newSubscription();
        } else {
            lost();
        }
        return;
    }
    const QString toTag =
        headerParameter(response.header(QStringLiteral("To")), QStringLiteral("tag"));
    if (!toTag.isEmpty())
        m_toTag = toTag;
    bool ok = false;
    int expires = response.header(QStringLiteral("Expires")).toInt(&ok);
    if (!ok || expires <= 0)
        expires = m_pendingExpires;
    // Capped at what was asked for. The refresh then comes 30 s early, or at half the time for
    // short lives: 600 gives 570 s, 40 gives 20 s, and 1 is raised to a full second.
    expires = qMin(expires, m_pendingExpires);
    // Refreshed well before it runs out, also on a slow network.
    m_refresh.start(qMax(1000, expires * 1000 - qMin(expires * 500, 30000)));
    setSubscribed(true);
}

void DialogSubscription::handleRequest(const SipMessage& request) {
    if (request.method != QLatin1String("NOTIFY")) {
        if (request.method != QLatin1String("ACK"))
            answer(request, 501, QStringLiteral("Not Implemented"));
        return;
    }
    // The NOTIFY comes from the other side, so our From tag stands in its To.
    if (request.header(QStringLiteral("Call-ID")) != m_callId ||
        headerParameter(request.header(QStringLiteral("To")), QStringLiteral("tag")) != m_fromTag) {
        answer(request, 481, QStringLiteral("Subscription Does Not Exist"));
        return;
    }
    // Answered before the body is judged: without an answer the sender would repeat even a
    // document that is refused here.
    answer(request, 200, QStringLiteral("OK"));
    const QString fromTag =
        headerParameter(request.header(QStringLiteral("From")), QStringLiteral("tag"));
    // A NOTIFY can overtake the answer to the SUBSCRIBE; the dialog's remote tag is then learned
    // here.
    if (m_toTag.isEmpty())
        m_toTag = fromTag;
    // The body is still read below, so a last document is reported though the subscription has
    // ended.
    if (request.header(QStringLiteral("Subscription-State"))
            .startsWith(QLatin1String("terminated"), Qt::CaseInsensitive)) {
        m_refresh.stop();
        m_retransmit.stop();
        setSubscribed(false);
        m_retry.start(retryMs);
    }
    if (request.body.isEmpty())
        return;
    if (!request.header(QStringLiteral("Content-Type"))
             .startsWith(QLatin1String("application/dialog-info+xml"), Qt::CaseInsensitive)) {
        Q_EMIT dialogInfoRefused(QStringLiteral("unbekannter Inhaltstyp"));
        return;
    }
    const auto info = parseDialogInfo(request.body);
    if (!info) {
        Q_EMIT dialogInfoRefused(QStringLiteral("unlesbares dialog-info"));
        return;
    }
    // Each NOTIFY of a subscription counts the version up: an older or repeated one came late.
    if (qint64(info->version) <= m_lastVersion) {
        Q_EMIT dialogInfoRefused(QStringLiteral("veraltete Version %1").arg(info->version));
        return;
    }
    // Starts at -1 so that version 0 passes the first time; after 7, another 7 is refused and 8 is
    // taken.
    m_lastVersion = info->version;
    Q_EMIT dialogInfoReceived(*info);
}

void DialogSubscription::answer(const SipMessage& request, int status, const QString& reason) {
    SipMessage r;
    r.status = status;
    r.reason = reason;
    // Copied unchanged and in order, since the sender matches the answer by them; several Via
    // lines all go back.
    for (const auto& [key, value] : request.headers) {
        if (key == QLatin1String("Via") || key == QLatin1String("From") ||
            key == QLatin1String("To") || key == QLatin1String("Call-ID") ||
            key == QLatin1String("CSeq"))
            r.addHeader(key, value);
    }
    send(r);
}

} // namespace qvn

/*
 * Reads an address book in one or two requests: a REPORT for the cards and, if any card came
 * without its time of change, a PROPFIND for the times. Each answer runs through send(),
 * onReadyRead(), onAnswered(), a parse on the thread pool and onParsed(), which either sends the
 * second request or emits fetched. m_reply marks a request under way, m_parseWanted a parse whose
 * result is still wanted. One deadline spans everything, and failures end in fail().
 */
#include "phonebooks/addressbook/CardDavClient.h"

#include "phonebooks/addressbook/CardDavAnswer.h"

#include "base/Error.h"
#include "phonebooks/PhonebookLogging.h"

#include <QAuthenticator>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QThreadPool>
#include <algorithm>
#include <memory>

namespace qvn::carddav {

namespace {

const char* const Query =
    R"(<?xml version="1.0" encoding="utf-8"?>)"
    R"(<C:addressbook-query xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">)"
    R"(<D:prop><D:getetag/><D:getlastmodified/><C:address-data/></D:prop>)"
    R"(</C:addressbook-query>)";

// Servers that leave getlastmodified out of the query's answer (Radicale) give it here.
const char* const TimesQuery = R"(<?xml version="1.0" encoding="utf-8"?>)"
                               R"(<D:propfind xmlns:D="DAV:"><D:prop><D:getlastmodified/>)"
                               R"(</D:prop></D:propfind>)";

QString megabytes(qint64 bytes) {
    // Whole megabytes, rounded down: 67108864 bytes give "64".
    return QString::number(bytes / (1024 * 1024));
}

} // namespace

bool passwordTravelsInClear(const QString& url, const QString& password) {
    return !password.isEmpty() &&
           url.trimmed().startsWith(QLatin1String("http://"), Qt::CaseInsensitive);
}

QString passwordInClearWarning() {
    return QStringLiteral("Achtung: Über http:// wird das Passwort unverschlüsselt übertragen.\n"
                          "Verwenden Sie eine https://-Adresse.");
}

AddressBookFetch::AddressBookFetch(QObject* parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this)) {
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &AddressBookFetch::onTimeout);
    connect(m_network, &QNetworkAccessManager::authenticationRequired, this,
            [this](QNetworkReply*, QAuthenticator* auth) {
                // once: a refused log-in ends with the server's 401
                if (m_loginSent || m_user.isEmpty())
                    return;
                // send() clears this flag, so the REPORT and the PROPFIND may each log in once.
                m_loginSent = true;
                auth->setUser(m_user);
                auth->setPassword(m_password);
            });
    connect(&m_parsing, &QFutureWatcher<Parsed>::finished, this, &AddressBookFetch::onParsed);
}

// A worker still parsing holds only its own copy of the answer; its result is dropped.
AddressBookFetch::~AddressBookFetch() {
    abort();
}

void AddressBookFetch::start(const QString& url, const QString& user, const QString& password,
                             int timeoutMs) {
    abort();
    m_url = url;
    m_user = user;
    m_password = password;
    m_cards.clear();
    m_askingTimes = false;
    send("REPORT", Query);
    // Started here and not in send(), so the PROPFIND has only what the REPORT left over: of 30000
    // ms, a REPORT done after 20 s leaves 10 s.
    m_deadline.start(timeoutMs);
}

void AddressBookFetch::send(const QByteArray& verb, const char* body) {
    m_loginSent = false;
    m_body.clear();
    QNetworkRequest request{QUrl(m_url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/xml; charset=utf-8"));
    // Depth 1 covers the collection and its direct members, which lets the PROPFIND report on each
    // card.
    request.setRawHeader("Depth", "1");
    m_reply = m_network->sendCustomRequest(request, verb, body);
    connect(m_reply, &QNetworkReply::readyRead, this, &AddressBookFetch::onReadyRead);
    // The same slot serves the end, since bytes may still be waiting then, and an empty body
    // brings no readyRead at all.
    connect(m_reply, &QNetworkReply::finished, this, &AddressBookFetch::onReadyRead);
}

void AddressBookFetch::abort() {
    m_deadline.stop();
    m_cards.clear();
    dropReply();
    // This flag keeps a late result out: cancelling does not stop a parse that is already running,
    // but onParsed() returns early when it ends.
    m_parseWanted = false;
    m_parsing.cancel();
    m_body.clear();
}

void AddressBookFetch::dropReply() {
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    // The member is cleared and the signals are cut before the abort, because
    // QNetworkReply::abort() emits finished, which would lead back into onReadyRead().
    m_reply = nullptr;
    reply->disconnect(this);
    if (!reply->isFinished())
        reply->abort();
    reply->deleteLater();
}

// State is emptied before the signal goes out, so a receiver may call start() from its slot. A
// caller with a parse pending must clear m_parseWanted first, as this method leaves it alone.
void AddressBookFetch::fail(const QString& reason) {
    qCWarning(lcCardDav) << "reading" << m_url << "failed:" << reason;
    m_deadline.stop();
    dropReply();
    m_body.clear();
    m_cards.clear();
    Q_EMIT failed(reason);
}

void AddressBookFetch::onReadyRead() {
    if (!m_reply)
        return;
    // A missing length reads as 0 and passes the first test; the second then bounds the bytes held
    // plus those waiting.
    const qint64 announced = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (announced > MaxAnswerBytes || m_body.size() + m_reply->bytesAvailable() > MaxAnswerBytes) {
        fail(QStringLiteral("Die Antwort des CardDAV-Servers %1 ist größer als %2 MB und wurde "
                            "abgebrochen; aus diesem Adressbuch wurde nichts importiert.")
                 .arg(m_url, megabytes(MaxAnswerBytes)));
        return;
    }
    // the announced size, within the bound, is taken at once: the body never moves as it grows
    if (m_body.isEmpty() && announced > 0)
        m_body.reserve(announced);
    const qsizetype end = m_body.size();
    // Grows by one slice, reads into the new space and trims to what really came; a failed read
    // (-1) leaves the body as it was. With 2.5 MB waiting, three passes take 1, 1 and 0.5 MB.
    m_body.resize(end + std::min(m_reply->bytesAvailable(), ReadSliceBytes));
    const qint64 read = m_reply->read(m_body.data() + end, m_body.size() - end);
    m_body.resize(end + std::max<qint64>(0, read));
    if (m_reply->bytesAvailable() > 0) {
        // readyRead can call this slot while a pass is already queued; the flag keeps it to one
        // pending timer.
        if (!std::exchange(m_sliceQueued, true))
            QTimer::singleShot(0, this, [this] {
                m_sliceQueued = false;
                onReadyRead();
            });
        return;
    }
    // Reached only with no bytes waiting. If the reply is not finished, a later readyRead or
    // finished comes back here.
    if (m_reply->isFinished())
        onAnswered();
}

void AddressBookFetch::onAnswered() {
    QNetworkReply* reply = m_reply;
    // Status and error are read out before dropReply() gives the reply up for deletion.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    dropReply();
    if (status == 401) {
        fail(QStringLiteral("Der CardDAV-Server hat die Anmeldung abgelehnt"));
        return;
    }
    // Only 207 Multi-Status is an answer that can be taken apart; a plain 200, such as a web page,
    // counts as a failure.
    if (error != QNetworkReply::NoError || status != 207) {
        fail(QStringLiteral("CardDAV-Adressbuch %1 kann nicht gelesen werden: %2")
                 .arg(m_url, errorText));
        return;
    }
    // taking a large answer apart would stall the window: a worker does it, within the deadline
    auto promise = std::make_shared<QPromise<Parsed>>();
    m_parseWanted = true;
    m_parsing.setFuture(promise->future());
    QThreadPool::globalInstance()->start([promise, body = std::move(m_body)] {
        promise->start();
        // A parse cancelled before a pool thread took it up is skipped, but finish() still runs so
        // that the watcher learns of the end.
        if (!promise->isCanceled())
            promise->addResult(parse(body));
        promise->finish();
    });
    m_body = QByteArray();
}

void AddressBookFetch::onParsed() {
    // A cancelled parse also reports finished, without a result, and result() needs one to be
    // there.
    if (!m_parseWanted || m_parsing.future().resultCount() == 0)
        return;
    m_parseWanted = false;
    const Parsed parsed = m_parsing.result();
    if (!parsed.error.isEmpty()) {
        fail(parsed.error);
        return;
    }
    if (m_askingTimes) {
        // The times are matched to the cards by href. A card that has its own time keeps it; one
        // the PROPFIND does not name stays without a time and is still delivered.
        QHash<QString, QDateTime> times;
        for (const ServerCard& entry : parsed.cards)
            times.insert(entry.href, entry.lastModified);
        for (ServerCard& card : m_cards)
            if (!card.lastModified.isValid())
                card.lastModified = times.value(card.href);
    } else {
        for (const ServerCard& entry : parsed.cards)
            if (entry.hasCard)
                m_cards << entry;
        const bool untimed = std::any_of(m_cards.cbegin(), m_cards.cend(),
                                         [](const auto& c) { return !c.lastModified.isValid(); });
        if (untimed) {
            // within the same deadline
            m_askingTimes = true;
            send("PROPFIND", TimesQuery);
            return;
        }
    }
    m_deadline.stop();
    // The list leaves the member first, because a slot that calls start() would otherwise clear
    // the list it is reading.
    Q_EMIT fetched(std::exchange(m_cards, {}));
}

AddressBookFetch::Parsed AddressBookFetch::parse(const QByteArray& multistatus) {
    // The error crosses back from the worker thread as text, since the exception must not leave
    // the pool's function. An empty text means success.
    try {
        return {cardsOfMultistatus(multistatus), {}};
    } catch (const Error& e) {
        return {{}, e.message()};
    }
}

void AddressBookFetch::onTimeout() {
    // Whole seconds, at least one: 2500 ms is reported as 2 and 400 ms as 1.
    const int seconds = qMax(1, m_deadline.interval() / 1000);
    m_parseWanted = false;
    m_parsing.cancel();
    fail(QStringLiteral("Zeitüberschreitung: der CardDAV-Server %1 hat nicht innerhalb von %2 s "
                        "vollständig geantwortet; aus diesem Adressbuch wurde nichts importiert.")
             .arg(m_url)
             .arg(seconds));
}

} // namespace qvn::carddav

/*
 * Fetches a JSON description over HTTP and turns it into a Result with a German text. start()
 * either answers directly or sends a request whose end arrives in replyFinished(), which passes
 * the body to judge(). Outcomes leave through finish(). m_reply marks a running request and blocks
 * a second start(), while m_address and m_installed keep the arguments for the answer.
 */
#include "app/UpdateCheck.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QVersionNumber>

namespace qvn {

namespace {
using Kind = UpdateCheck::Result::Kind;

UpdateCheck::Result failed(const QString& address, const QString& why) {
    // One arg() call fills both places at once, so a %2 inside the address, as in an escaped slash
    // %2F, is not mistaken for a placeholder.
    return {Kind::Failed,
            QStringLiteral("Die Versionsbeschreibung unter %1 konnte nicht gelesen werden:\n%2")
                .arg(address, why),
            {}};
}

bool isWebAddress(const QUrl& url) {
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}
} // namespace

UpdateCheck::UpdateCheck(QObject* parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this)) {}

void UpdateCheck::start(const QString& address, const QString& installedVersion) {
    if (m_reply)
        return;
    m_installed = installedVersion;
    m_address = address.trimmed();
    if (m_address.isEmpty()) {
        finish({Kind::NoSource,
                QStringLiteral("Updates für Quorvin werden über die Paketverwaltung des Systems "
                               "installiert."),
                {}});
        return;
    }
    const QUrl url(m_address);
    if (!isWebAddress(url)) {
        finish(
            failed(m_address, QStringLiteral("Die Adresse ist keine http- oder https-Adresse.")));
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    // Follows redirects, but not from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = m_network->get(request);
    // A description far larger than any release note is no description: stop reading it.
    connect(m_reply, &QNetworkReply::downloadProgress, m_reply, [reply = m_reply](qint64 received) {
        // abort() makes the reply emit finished, so this case too ends in replyFinished().
        if (received > MaxDescriptionBytes)
            reply->abort();
    });
    connect(m_reply, &QNetworkReply::finished, this, &UpdateCheck::replyFinished);
}

void UpdateCheck::replyFinished() {
    QNetworkReply* reply = m_reply;
    // Cleared before finish(), so isRunning() is false and a new start() is possible once
    // listeners hear the result.
    m_reply = nullptr;
    // Not a plain delete, because this slot runs inside the reply's own signal.
    reply->deleteLater();
    if (reply->bytesAvailable() > MaxDescriptionBytes ||
        reply->error() == QNetworkReply::OperationCanceledError) {
        finish(failed(m_address, QStringLiteral("Sie ist größer als 64 KB.")));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        finish(failed(m_address, reply->errorString()));
        return;
    }
    Result result = judge(reply->readAll(), m_installed);
    // judge() gives only the reason; the address is added here.
    if (result.kind == Kind::Failed)
        result = failed(m_address, result.message);
    finish(result);
}

void UpdateCheck::finish(const Result& result) {
    // always from the event loop, so a caller can connect after start()
    QTimer::singleShot(0, this, [this, result] { Q_EMIT finished(result); });
}

UpdateCheck::Result UpdateCheck::judge(const QByteArray& description,
                                       const QString& installedVersion) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(description, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {Kind::Failed, QStringLiteral("Sie ist kein JSON-Objekt."), {}};
    const QJsonObject release = document.object();
    const QString versionText = release.value(QStringLiteral("version")).toString();
    qsizetype suffix = 0;
    // suffix is the index of the first character after the number: "0.2.0" gives 5, its full size,
    // while "0.2.0-beta" stops at 5 of 10 and fails. A missing version reads as an empty text and
    // fails as a null number.
    const QVersionNumber offered = QVersionNumber::fromString(versionText, &suffix);
    if (offered.isNull() || suffix != versionText.size())
        return {Kind::Failed,
                QStringLiteral("Sie nennt keine gültige Version (\"version\": \"%1\").")
                    .arg(versionText.left(40)),
                {}};
    // Segments compare as numbers, so 0.10.0 is newer than 0.9.0. Text after the installed number
    // is ignored: 0.2.0-dev counts as 0.2.0.
    const QVersionNumber installed = QVersionNumber::fromString(installedVersion);
    if (offered <= installed)
        return {Kind::Current,
                QStringLiteral("Quorvin %1 ist die neueste Version.").arg(installedVersion),
                {}};
    const QUrl page(release.value(QStringLiteral("url")).toString());
    QString text = QStringLiteral("Quorvin %1 ist erschienen (installiert ist %2).")
                       .arg(offered.toString(), installedVersion);
    const QString notes = release.value(QStringLiteral("notes")).toString().left(4000).trimmed();
    if (!notes.isEmpty())
        text += QStringLiteral("\n\nNeu:\n") + notes;
    text += QStringLiteral("\n\nDie neue Version kommt über die Paketverwaltung des Systems.");
    // A page that is no web address is dropped, while the release is still reported.
    return {Kind::Newer, text, isWebAddress(page) ? page : QUrl()};
}

} // namespace qvn

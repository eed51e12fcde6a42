#include "telephony/desk/SipMessage.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace qvn {

namespace {
// The compact forms a telephone system may send.
QString fullHeaderName(const QString& name) {
    static const std::pair<const char*, const char*> compact[] = {{"i", "Call-ID"},
                                                                  {"m", "Contact"},
                                                                  {"e", "Content-Encoding"},
                                                                  {"l", "Content-Length"},
                                                                  {"c", "Content-Type"},
                                                                  {"f", "From"},
                                                                  {"t", "To"},
                                                                  {"v", "Via"},
                                                                  {"o", "Event"}};
    for (const auto& [shortName, longName] : compact) {
        if (name.compare(QLatin1String(shortName), Qt::CaseInsensitive) == 0)
            return QLatin1String(longName);
    }
    return name;
}

QByteArray md5Hex(const QString& text) {
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex();
}

} // namespace

QString SipMessage::header(const QString& name) const {
    for (const auto& [key, value] : headers) {
        if (fullHeaderName(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QByteArray SipMessage::toBytes() const {
    QByteArray out;
    if (isResponse())
        out = "SIP/2.0 " + QByteArray::number(status) + ' ' + reason.toUtf8();
    else
        out = method.toUtf8() + ' ' + uri.toUtf8() + " SIP/2.0";
    out += "\r\n";
    for (const auto& [key, value] : headers) {
        if (key.compare(QLatin1String("Content-Length"), Qt::CaseInsensitive) != 0)
            out += key.toUtf8() + ": " + value.toUtf8() + "\r\n";
    }
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    return out;
}

std::optional<SipMessage> parseSipMessage(const QByteArray& datagram) {
    if (datagram.size() > MaxSipMessageBytes)
        return std::nullopt;
    const qsizetype headEnd = datagram.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    const QList<QByteArray> lines = datagram.left(headEnd).split('\n');
    if (lines.size() - 1 > MaxSipHeaders)
        return std::nullopt;
    SipMessage message;
    const QString start = QString::fromUtf8(lines.first()).trimmed();
    const QStringList parts = start.split(u' ');
    if (parts.size() < 3)
        return std::nullopt;
    if (parts[0] == QLatin1String("SIP/2.0")) {
        bool ok = false;
        message.status = parts[1].toInt(&ok);
        if (!ok || message.status < 100 || message.status > 699)
            return std::nullopt;
        message.reason = parts.mid(2).join(u' ');
    } else if (parts.size() == 3 && parts[2] == QLatin1String("SIP/2.0")) {
        message.method = parts[0];
        message.uri = parts[1];
    } else {
        return std::nullopt;
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines[i]).trimmed();
        const qsizetype colon = line.indexOf(u':');
        if (colon <= 0)
            return std::nullopt;
        message.headers.append(
            {fullHeaderName(line.left(colon).trimmed()), line.mid(colon + 1).trimmed()});
    }
    message.body = datagram.mid(headEnd + 4);
    const QString length = message.header(QStringLiteral("Content-Length"));
    if (!length.isEmpty()) {
        bool ok = false;
        const qsizetype n = length.toLongLong(&ok);
        if (!ok || n < 0 || n > message.body.size())
            return std::nullopt;
        message.body.truncate(n);
    }
    return message;
}

// The parameters of a challenge: name=value or name="value", separated by commas.
QString digestChallengeParameter(const QString& challenge, const QString& name) {
    const QRegularExpression re(QStringLiteral("(?:^|[\\s,])%1\\s*=\\s*(?:\"([^\"]*)\"|([^,\\s]*))")
                                    .arg(QRegularExpression::escape(name)),
                                QRegularExpression::CaseInsensitiveOption);
    const auto match = re.match(challenge);
    if (!match.hasMatch())
        return {};
    return match.captured(1).isNull() ? match.captured(2) : match.captured(1);
}
QString headerParameter(const QString& value, const QString& name) {
    // Parameters follow the address (after '>' when there is one).
    const qsizetype close = value.lastIndexOf(u'>');
    const QStringList parts = value.mid(close < 0 ? 0 : close + 1).split(u';');
    for (qsizetype i = close < 0 ? 1 : 0; i < parts.size(); ++i) {
        const QString p = parts[i].trimmed();
        const qsizetype eq = p.indexOf(u'=');
        const QString key = eq < 0 ? p : p.left(eq);
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return eq < 0 ? QString() : p.mid(eq + 1);
    }
    return {};
}

QString digestAuthorization(const QString& challenge, const QString& user, const QString& password,
                            const QString& method, const QString& uri, const QString& cnonce) {
    if (!challenge.trimmed().startsWith(QLatin1String("Digest"), Qt::CaseInsensitive))
        return {};
    const QString algorithm = digestChallengeParameter(challenge, QStringLiteral("algorithm"));
    if (!algorithm.isEmpty() && algorithm.compare(QLatin1String("MD5"), Qt::CaseInsensitive) != 0)
        return {};
    const QString realm = digestChallengeParameter(challenge, QStringLiteral("realm"));
    const QString nonce = digestChallengeParameter(challenge, QStringLiteral("nonce"));
    const QString opaque = digestChallengeParameter(challenge, QStringLiteral("opaque"));
    const QStringList qops =
        digestChallengeParameter(challenge, QStringLiteral("qop")).split(u',', Qt::SkipEmptyParts);
    const bool auth = std::any_of(qops.begin(), qops.end(), [](const QString& q) {
        return q.trimmed() == QLatin1String("auth");
    });
    if (nonce.isEmpty() || (!qops.isEmpty() && !auth))
        return {};
    const QByteArray ha1 = md5Hex(user + u':' + realm + u':' + password);
    const QByteArray ha2 = md5Hex(method + u':' + uri);
    const QString nc = QStringLiteral("00000001");
    const QByteArray response =
        auth ? md5Hex(QString::fromLatin1(ha1) + u':' + nonce + u':' + nc + u':' + cnonce +
                      QStringLiteral(":auth:") + QString::fromLatin1(ha2))
             : md5Hex(QString::fromLatin1(ha1) + u':' + nonce + u':' + QString::fromLatin1(ha2));
    QString out = QStringLiteral("Digest username=\"%1\", realm=\"%2\", nonce=\"%3\", uri=\"%4\", "
                                 "response=\"%5\", algorithm=MD5")
                      .arg(user, realm, nonce, uri, QString::fromLatin1(response));
    if (auth)
        out += QStringLiteral(", qop=auth, nc=%1, cnonce=\"%2\"").arg(nc, cnonce);
    if (!opaque.isEmpty())
        out += QStringLiteral(", opaque=\"%1\"").arg(opaque);
    return out;
}

} // namespace qvn

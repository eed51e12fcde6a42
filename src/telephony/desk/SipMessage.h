#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace qvn {

// A SIP request or response as it goes over UDP: the start line, the headers in their order,
// the body. Only what the dialog subscription needs.
struct SipMessage {
    // Requests: method and URI; responses: status and reason.
    QString method;
    QString uri;
    int status = 0;
    QString reason;
    QList<QPair<QString, QString>> headers;
    QByteArray body;

    bool isResponse() const { return status != 0; }
    // The first header of that name (compact forms included), or empty.
    QString header(const QString& name) const;
    void addHeader(const QString& name, const QString& value) { headers.append({name, value}); }
    // The datagram, with Content-Length.
    QByteArray toBytes() const;
};

// Bounds on a datagram from the telephone system.
constexpr qsizetype MaxSipMessageBytes = 65507;
constexpr int MaxSipHeaders = 100;

// Reads one datagram; a message beyond the bounds, without a start line or whose body is
// shorter than its Content-Length is refused (nothing).
std::optional<SipMessage> parseSipMessage(const QByteArray& datagram);

// A parameter of a header value ("tag" of `From: <sip:a@b>;tag=x`), or empty.
QString headerParameter(const QString& value, const QString& name);

// A parameter of a digest challenge (name=value or name="value"), or empty.
QString digestChallengeParameter(const QString& challenge, const QString& name);

// The answer to a digest challenge (WWW-Authenticate / Proxy-Authenticate) for `method` on
// `uri`; empty when the challenge is not an MD5 digest this client can answer.
QString digestAuthorization(const QString& challenge, const QString& user, const QString& password,
                            const QString& method, const QString& uri, const QString& cnonce);

} // namespace qvn

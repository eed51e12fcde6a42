/*
 * Holds the IP addresses of the configured SIP servers and checks the source of a request against
 * them. trust() rebuilds the list: literal addresses enter at once, names when their lookup
 * answers, so the list may still grow after the call has returned. sentByTrusted() takes the
 * source out of the Via value through sourceOf() and compares it with each entry. hostOf() serves
 * both sides, the configured servers and the Via's host.
 */
#include "telephony/sip/TrustedSipPeers.h"

#include <QHostInfo>
#include <QRegularExpression>
#include <QUrl>

namespace qvn {

QString TrustedSipPeers::hostOf(QString server) {
    server = server.trimmed();
    if (server.startsWith(QLatin1String("sip:"), Qt::CaseInsensitive))
        server = server.mid(4);
    // "sip:100@[::1]:5060;transport=udp" is down to "[::1]:5060" here, and the bracket branch
    // below then gives "::1".
    server = server.section(QLatin1Char(';'), 0, 0).section(QLatin1Char('@'), -1);
    if (server.startsWith(QLatin1Char('[')))
        return server.mid(1, server.indexOf(QLatin1Char(']')) - 1);
    return server.section(QLatin1Char(':'), 0, 0);
}

void TrustedSipPeers::trust(const QStringList& servers) {
    // A lookup still running for the former servers would otherwise add its addresses to the new
    // list.
    for (int id : std::as_const(m_lookups))
        QHostInfo::abortHostLookup(id);
    m_lookups.clear();
    m_addresses.clear();
    for (const QString& server : servers) {
        const QString host = hostOf(server);
        if (host.isEmpty())
            continue;
        if (const QHostAddress literal(host); !literal.isNull()) {
            m_addresses << literal;
            continue;
        }
        m_lookups << QHostInfo::lookupHost(host, this, [this](const QHostInfo& info) {
            m_lookups.removeOne(info.lookupId());
            m_addresses << info.addresses();
        });
    }
}

bool TrustedSipPeers::sentByTrusted(const QString& via) const {
    const QHostAddress source = sourceOf(via);
    if (source.isNull())
        return false;
    return std::any_of(m_addresses.begin(), m_addresses.end(), [&source](const QHostAddress& a) {
        return a.isEqual(source, QHostAddress::ConvertV4MappedToIPv4);
    });
}

QHostAddress TrustedSipPeers::sourceOf(const QString& via) {
    // SIP/2.0/UDP host[:port][;param[=value]]…
    const QStringList parts = via.section(QLatin1Char(','), 0, 0).split(QLatin1Char(';'));
    static const QRegularExpression sentBy(
        QStringLiteral("^\\s*SIP\\s*/\\s*2\\.0\\s*/\\s*\\S+\\s+(\\S+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = sentBy.match(parts.value(0));
    if (!match.hasMatch())
        return {};
    for (const QString& param : parts.mid(1)) {
        const QString name = param.section(QLatin1Char('='), 0, 0).trimmed();
        if (name.compare(QLatin1String("received"), Qt::CaseInsensitive) == 0)
            return QHostAddress(param.section(QLatin1Char('='), 1).trimmed());
    }
    return QHostAddress(hostOf(match.captured(1)));
}

} // namespace qvn

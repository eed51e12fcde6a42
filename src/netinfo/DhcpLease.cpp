/*
 * Finds the DHCP lease of one interface in dhclient's lease files and formats its times for
 * display. findDhclientLease goes through the folders and hands each file's text to
 * parseDhclientLeases, which returns the last matching block. Between files the later expiry wins.
 * Times stay in UTC until leaseTimeText converts them, and an invalid time stands for an unknown
 * one throughout.
 */
#include "netinfo/DhcpLease.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

namespace qvn {

namespace {
// "4 2026/12/17 10:00:00" (weekday, UTC date and time) or "epoch 1797492000".
QDateTime leaseTime(const QString& value) {
    // Other forms, such as the single word never, fall through to an invalid time, which
    // leaseTimeText shows as blank.
    const QStringList parts = value.simplified().split(QLatin1Char(' '));
    if (parts.size() == 2 && parts.at(0) == QLatin1String("epoch"))
        return QDateTime::fromSecsSinceEpoch(parts.at(1).toLongLong(), Qt::UTC);
    if (parts.size() == 3) {
        QDateTime t = QDateTime::fromString(parts.at(1) + QLatin1Char(' ') + parts.at(2),
                                            QStringLiteral("yyyy/MM/dd HH:mm:ss"));
        // fromString reads the digits as local time. Setting the zone keeps the digits and
        // declares them UTC; without it the time would be off by the local offset.
        t.setTimeZone(QTimeZone::utc());
        return t;
    }
    return {};
}
} // namespace

std::optional<DhcpLease> parseDhclientLeases(const QString& text, const QString& interfaceName) {
    // A block ends at the first closing brace, so its contents cannot hold a nested pair.
    static const QRegularExpression block(QStringLiteral("lease\\s*\\{([^}]*)\\}"));
    static const QRegularExpression statement(QStringLiteral("^\\s*([^;]*?)\\s*;\\s*$"),
                                              QRegularExpression::MultilineOption);
    std::optional<DhcpLease> newest;
    for (const auto& lease : block.globalMatch(text)) {
        QString iface;
        DhcpLease found;
        // -1 marks a block without a lease time; obtained then stays invalid. The numbers given to
        // mid() below are the lengths of the prefixes just tested and must change with them.
        qint64 leaseSeconds = -1;
        for (const auto& line : statement.globalMatch(lease.captured(1))) {
            const QString s = line.captured(1);
            if (s.startsWith(QLatin1String("interface ")))
                iface = s.mid(10).remove(QLatin1Char('"'));
            else if (s.startsWith(QLatin1String("option dhcp-server-identifier ")))
                found.server = s.mid(30).trimmed();
            else if (s.startsWith(QLatin1String("option dhcp-lease-time ")))
                leaseSeconds = s.mid(23).trimmed().toLongLong();
            else if (s.startsWith(QLatin1String("expire ")))
                found.expires = leaseTime(s.mid(7));
        }
        if (iface != interfaceName)
            continue;
        // The start is worked out backwards: expiry at 10:00:00 with 3600 seconds gives 09:00:00.
        if (found.expires.isValid() && leaseSeconds >= 0)
            found.obtained = found.expires.addSecs(-leaseSeconds);
        // later blocks are newer: dhclient appends
        newest = found;
    }
    return newest;
}

std::optional<DhcpLease> findDhclientLease(const QStringList& folders,
                                           const QString& interfaceName) {
    std::optional<DhcpLease> newest;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        // A folder that does not exist yields an empty list and is passed over; a file that cannot
        // be opened is skipped as well.
        const QStringList files =
            dir.entryList({QStringLiteral("*.leases"), QStringLiteral("*.lease")}, QDir::Files);
        for (const QString& name : files) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const auto lease =
                parseDhclientLeases(QString::fromUtf8(file.readAll()), interfaceName);
            // The first lease found is taken as it is. With equal expiry times the earlier find
            // stays.
            if (lease && (!newest || lease->expires > newest->expires))
                newest = lease;
        }
    }
    return newest;
}

QString leaseTimeText(const QDateTime& time) {
    return time.isValid() ? QLocale::system().toString(time.toLocalTime(), QLocale::ShortFormat)
                          : QString();
}

} // namespace qvn

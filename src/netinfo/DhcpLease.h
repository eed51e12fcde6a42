#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace qvn {

// The DHCP lease an adapter holds: server, start and end.
struct DhcpLease {
    QString server;
    QDateTime obtained;
    QDateTime expires;
};

// The newest lease of `interfaceName` in dhclient lease files (`lease { interface "eth0"; ... }`,
// times in UTC as "expire 4 2026/12/17 10:00:00;" or "expire epoch 1797492000;"), read from
// every readable file of `folders`; nothing when none names the interface.
std::optional<DhcpLease> findDhclientLease(const QStringList& folders,
                                           const QString& interfaceName);
// The same for the text of one lease file.
std::optional<DhcpLease> parseDhclientLeases(const QString& text, const QString& interfaceName);

// Shows a lease time in the system's short date and time form, local time.
QString leaseTimeText(const QDateTime& time);

} // namespace qvn

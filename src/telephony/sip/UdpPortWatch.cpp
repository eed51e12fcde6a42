/*
 * Finds a UDP socket by walking this process's descriptor table and comparing bound ports, then
 * reports its input through a notifier. A notifier whose descriptor still has the wanted port is
 * kept; otherwise it is dropped and the search runs anew.
 */
#include "telephony/sip/UdpPortWatch.h"

#include <QDir>
#include <netinet/in.h>
#include <sys/socket.h>

namespace qvn {

namespace {

constexpr int searchPauseMs = 1000;

// Needs a port above 0: udpPortOf() answers 0 for files and other sockets, which would then match.
int udpSocketOn(int port) {
    const QStringList fds = QDir(QStringLiteral("/proc/self/fd"))
                                .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : fds) {
        bool number = false;
        const int fd = name.toInt(&number);
        if (number && udpPortOf(fd) == port)
            return fd;
    }
    return -1;
}

} // namespace

int udpPortOf(int fd) {
    int type = 0;
    socklen_t typeLength = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeLength) != 0 || type != SOCK_DGRAM)
        return 0;
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return 0;
}

void UdpPortWatch::follow(int port) {
    // The port is checked again because a closed descriptor's number can be reused for something
    // else.
    if (notifier && port > 0 && udpPortOf(int(notifier->socket())) == port)
        return;
    stop();
    if (port <= 0 || !nextSearch.hasExpired())
        return;
    const int fd = udpSocketOn(port);
    if (fd < 0) {
        nextSearch.setRemainingTime(searchPauseMs);
        return;
    }
    // The notifier reads nothing itself and keeps firing until the socket's owner has taken the
    // data.
    notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(notifier.get(), &QSocketNotifier::activated, this, &UdpPortWatch::readable);
}

void UdpPortWatch::stop() {
    notifier.reset();
}

} // namespace qvn

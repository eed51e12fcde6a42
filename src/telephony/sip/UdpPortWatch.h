#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace qvn {

// Tells when a UDP socket of this process, bound to a given port, has input. For libraries that
// keep their sockets to themselves and read them only when asked: the socket is found by its port.
class UdpPortWatch : public QObject {
    Q_OBJECT
public:
    // Watches the socket bound to `port` (0: none). Call again whenever its owner may have
    // replaced or closed it; a socket that is still the same costs two system calls.
    void follow(int port);
    // Stops watching; call before the socket's owner closes it.
    void stop();
    bool watching() const { return notifier != nullptr; }

Q_SIGNALS:
    void readable();

private:
    std::unique_ptr<QSocketNotifier> notifier;
    // A missing socket is looked for again only after a pause: a search reads every descriptor.
    QDeadlineTimer nextSearch{0};
};

// The port the UDP socket `fd` is bound to; 0 for any other descriptor.
int udpPortOf(int fd);

} // namespace qvn

#pragma once

#include <QThread>

namespace qvn {

// The thread the channels' sockets and TLS handshakes run on, so that many colleagues pairing at
// once never stall the GUI thread. Objects moved to it get their work posted there.
class PeerIoThread {
public:
    PeerIoThread();
    // Runs everything posted to the thread before (last frames, deletions), then ends it. The
    // thread only ever does non-blocking socket work, so the wait is short.
    ~PeerIoThread();

    QThread* thread() { return &m_thread; }

    // How much lower the thread's scheduling priority is than its starter's.
    static constexpr int NiceIncrement = 5;

private:
    QThread m_thread;
    // Lives on the thread, so the end can be queued behind what was posted before.
    QObject* m_anchor;
};

} // namespace qvn

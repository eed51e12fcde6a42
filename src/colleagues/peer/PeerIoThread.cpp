#include "colleagues/peer/PeerIoThread.h"

#include <sys/resource.h>
#include <unistd.h>

namespace qvn {

PeerIoThread::PeerIoThread()
    : m_anchor(new QObject) {
    m_thread.setObjectName(QStringLiteral("peer-io"));
    m_anchor->moveToThread(&m_thread);
    m_thread.start();
    // A burst of handshakes yields the processor to the GUI thread, not the other way round
    // (on Linux a nice value belongs to the calling thread alone).
    QMetaObject::invokeMethod(
        m_anchor,
        [] {
            const int own = getpriority(PRIO_PROCESS, 0);
            setpriority(PRIO_PROCESS, 0, std::min(own + NiceIncrement, 19));
        },
        Qt::QueuedConnection);
}

PeerIoThread::~PeerIoThread() {
    QMetaObject::invokeMethod(
        m_anchor, [this] { m_thread.quit(); }, Qt::QueuedConnection);
    m_thread.wait();
    delete m_anchor;
}

} // namespace qvn

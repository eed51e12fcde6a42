#include "colleagues/peer/PeerIoThread.h"

namespace qvn {

PeerIoThread::PeerIoThread()
    : m_anchor(new QObject) {
    m_thread.setObjectName(QStringLiteral("peer-io"));
    m_anchor->moveToThread(&m_thread);
    m_thread.start();
}

PeerIoThread::~PeerIoThread() {
    QMetaObject::invokeMethod(
        m_anchor, [this] { m_thread.quit(); }, Qt::QueuedConnection);
    m_thread.wait();
    delete m_anchor;
}

} // namespace qvn

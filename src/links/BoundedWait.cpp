#include "links/BoundedWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace qvn {

bool waitUntil(int timeoutMs, const std::function<bool()>& done) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // Nothing to handle: do not spin.
        QThread::msleep(10);
    }
    return true;
}

} // namespace qvn

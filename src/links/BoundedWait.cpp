#include "links/BoundedWait.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace qvn {

namespace {
constexpr int PollMs = 10;
} // namespace

bool waitUntil(int timeoutMs, const std::function<bool()>& done) {
    if (done())
        return true;
    const QDeadlineTimer deadline(timeoutMs);
    // A real event loop, so that the program's quit (QCoreApplication::exit) ends the wait too.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    poll.start(PollMs);
    loop.exec();
    return done();
}

} // namespace qvn

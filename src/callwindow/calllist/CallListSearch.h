#pragma once

#include "callwindow/calllist/CallListFilter.h"
#include "callwindow/calllist/CallListFirstScreen.h"

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

class QThread;

namespace qvn {

// Reads the call list's first screen for a filter on a thread of its own, on a connection of its
// own, so that typing in the dial field never waits for the journal. A newer request ends the
// read in progress at once; only the newest request's result is reported.
class CallListSearch : public QObject {
    Q_OBJECT
public:
    explicit CallListSearch(QObject* parent = nullptr);
    ~CallListSearch() override;

    // Starts reading the journal file `journalFile` for `filter` (`rows` rows of the first
    // group), in place of any read not yet reported.
    void start(const QString& journalFile, const CallListFilter& filter, int rows);
    // Forgets the read in progress: nothing is reported for it.
    void cancel();
    // A read was started and is neither reported nor cancelled.
    bool busy() const { return pendingReport; }

Q_SIGNALS:
    void found(const CallListFirstScreen& screen);
    void failed(const CallListFilter& filter, const QString& message);

private:
    struct Request {
        quint64 id = 0;
        QString journalFile;
        CallListFilter filter;
        int rows = 0;
    };
    void run();
    void deliver(quint64 id, const std::function<void()>& report);

    std::mutex lock;
    std::condition_variable wake;
    std::optional<Request> next; // guarded by `lock`
    bool stopping = false;       // guarded by `lock`
    // the newest request; a read of an older one is abandoned
    std::atomic<quint64> newest{0};
    bool pendingReport = false;
    QThread* worker;
};

} // namespace qvn

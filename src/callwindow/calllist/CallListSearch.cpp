/*
 * Passes requests to one worker thread through a single slot, `next`, and brings each result back
 * as a queued call on this object's thread. Every start or cancel raises `newest`; the running
 * statement, the error path and the queued report compare their own id with it, so outdated work
 * ends early or is dropped.
 */
#include "callwindow/calllist/CallListSearch.h"

#include "data/DbConnection.h"

#include <QDate>
#include <QPointer>
#include <QThread>
#include <memory>
#include <sqlite3.h>

namespace qvn {

namespace {

// SQLite asks after this many steps of a statement whether it is to go on.
constexpr int StepsBetweenChecks = 1000;

} // namespace

CallListSearch::CallListSearch(QObject* parent)
    : QObject(parent)
    , worker(QThread::create([this] { run(); })) {
    // Started in the body, when the mutex, the slot and the counter that run() uses have been
    // constructed.
    worker->start();
}

CallListSearch::~CallListSearch() {
    {
        const std::lock_guard guard(lock);
        stopping = true;
    }
    // Makes the progress handler end a statement still running, so the wait below does not last
    // for a whole read.
    ++newest;
    wake.notify_one();
    worker->wait();
    delete worker;
}

void CallListSearch::start(const QString& journalFile, const CallListFilter& filter, int rows) {
    {
        const std::lock_guard guard(lock);
        // Replaces a request the worker has not taken yet; that one is never read.
        next = Request{++newest, journalFile, filter, rows};
    }
    pendingReport = true;
    wake.notify_one();
}

void CallListSearch::cancel() {
    {
        const std::lock_guard guard(lock);
        next.reset();
    }
    // No request gets this number: a read with id 7 finds 8 here and counts as outdated.
    ++newest;
    pendingReport = false;
}

void CallListSearch::deliver(quint64 id, const std::function<void()>& report) {
    // Called on the worker thread. The id is compared only when the queued call runs, since it may
    // become outdated in between.
    QMetaObject::invokeMethod(
        this,
        [this, id, report] {
            // a newer request or a cancel came while the result was on its way
            if (id != newest)
                return;
            pendingReport = false;
            report();
        },
        Qt::QueuedConnection);
}

void CallListSearch::run() {
    std::unique_ptr<DbConnection> db;
    quint64 running = 0;
    // ends a statement of a request that is no longer the newest
    const auto abandoned = [](void* context) -> int {
        const auto* self = static_cast<const std::pair<CallListSearch*, quint64*>*>(context);
        return self->first->newest != *self->second ? 1 : 0;
    };
    // Lives outside the loop because the connection keeps this pointer from one request to the
    // next; `running` is updated in place.
    std::pair<CallListSearch*, quint64*> context{this, &running};
    for (;;) {
        Request request;
        {
            std::unique_lock guard(lock);
            wake.wait(guard, [this] { return stopping || next.has_value(); });
            if (stopping)
                break;
            request = std::move(*next);
            next.reset();
        }
        running = request.id;
        try {
            if (!db || db->filePath() != request.journalFile) {
                db = std::make_unique<DbConnection>(QStringLiteral("DbQVN"));
                db->openFile(request.journalFile, false);
                sqlite3_progress_handler(db->sqliteHandle(), StepsBetweenChecks, abandoned,
                                         &context);
            }
            const CallListFirstScreen screen =
                CallListFirstScreen::read(*db, request.filter, QDate::currentDate(), request.rows);
            deliver(request.id, [this, screen] { Q_EMIT found(screen); });
        } catch (const std::exception& e) {
            // An error of an outdated request is dropped, including one that comes from ending its
            // statement.
            if (newest != request.id)
                continue;
            // a failed open is tried again with the next request
            if (db && !db->isOpen())
                db.reset();
            deliver(request.id,
                    [this, filter = request.filter, message = QString::fromStdString(e.what())] {
                        Q_EMIT failed(filter, message);
                    });
        }
    }
    // Closes the connection on the thread that used it, while `context`, which its handler points
    // to, still exists.
    db.reset();
}

} // namespace qvn

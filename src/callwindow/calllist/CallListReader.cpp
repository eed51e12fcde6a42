/*
 * Runs journal reads one after another on a worker thread that keeps its own database connection,
 * and sends each result back to the thread the reader lives in. Callers queue jobs stamped with
 * the current round; run() takes them in order, and deliver() posts what they return. The atomic
 * round is what cancels: raising it makes a running statement stop, a job already taken be skipped
 * and a result on its way be dropped.
 */
#include "callwindow/calllist/CallListReader.h"

#include "callwindow/CallWindowLog.h"
#include "data/DbConnection.h"

#include <QThread>
#include <memory>
#include <sqlite3.h>

namespace qvn {

namespace {

// SQLite asks after this many steps of a statement whether it is to go on.
constexpr int StepsBetweenChecks = 1000;

} // namespace

CallListReader::CallListReader(QObject* parent)
    : QObject(parent)
    , worker(QThread::create([this] { run(); })) {
    // Started in the body, when the lock, queue and round that run() uses are all constructed.
    worker->start();
}

CallListReader::~CallListReader() {
    {
        const std::lock_guard guard(lock);
        stopping = true;
        queue.clear();
    }
    // Ends a statement still running, which wait() would otherwise sit out.
    ++round;
    wake.notify_one();
    worker->wait();
    delete worker;
}

bool CallListReader::canRead(const DbConnection* db) {
    return db && db->isOpen() && db->isSqlite() && !db->filePath().startsWith(u"file:");
}

void CallListReader::newRound() {
    {
        const std::lock_guard guard(lock);
        queue.clear();
    }
    // With round 4 being read, this makes it 5; the next progress check sees 5 != 4 and returns 1,
    // which makes SQLite interrupt the statement.
    ++round;
    // Dropped reads never reach the decrement in deliver(), so the count is set to zero here.
    outstanding = 0;
}

void CallListReader::post(const QString& journalFile, Read read, Failure failure) {
    {
        const std::lock_guard guard(lock);
        queue.push_back({round, journalFile, std::move(read), std::move(failure)});
    }
    ++outstanding;
    wake.notify_one();
}

void CallListReader::openAhead(const QString& journalFile,
                               const std::function<void(DbConnection&)>& warmUp) {
    const Read read = [warmUp](DbConnection& db) -> std::function<void()> {
        if (warmUp)
            warmUp(db);
        return {};
    };
    {
        const std::lock_guard guard(lock);
        // Not counted in `outstanding`, since a job with `reports` false is never delivered.
        queue.push_back({round, journalFile, read, {}, false});
    }
    wake.notify_one();
}

void CallListReader::deliver(quint64 from, std::function<void()> report) {
    QMetaObject::invokeMethod(
        this,
        [this, from, report = std::move(report)] {
            // a new round began while the result was on its way
            if (from != round)
                return;
            --outstanding;
            report();
        },
        Qt::QueuedConnection);
}

void CallListReader::run() {
    std::unique_ptr<DbConnection> db;
    quint64 running = 0;
    // ends a statement of a round that is over
    const auto abandoned = [](void* context) -> int {
        const auto* self = static_cast<const std::pair<CallListReader*, quint64*>*>(context);
        return self->first->round != *self->second ? 1 : 0;
    };
    std::pair<CallListReader*, quint64*> context{this, &running};
    for (;;) {
        Job job;
        {
            std::unique_lock guard(lock);
            wake.wait(guard, [this] { return stopping || !queue.empty(); });
            if (stopping)
                break;
            job = std::move(queue.front());
            queue.pop_front();
        }
        // Set before the test and the read, as the progress handler compares this value with the
        // newest round.
        running = job.round;
        if (running != round)
            continue;
        try {
            const bool opening = !db || db->filePath() != job.journalFile;
            // a warm-up serves only a connection that starts with a cold cache
            if (!job.reports && !opening)
                continue;
            if (opening) {
                db = std::make_unique<DbConnection>(QStringLiteral("DbQVN"));
                db->openFile(job.journalFile, false);
                // The handler belongs to one connection, so each newly opened one gets it again.
                sqlite3_progress_handler(db->sqliteHandle(), StepsBetweenChecks, abandoned,
                                         &context);
            }
            std::function<void()> report = job.read(*db);
            if (job.reports)
                deliver(job.round, std::move(report));
        } catch (const std::exception& e) {
            qCDebug(lcCallWindow).noquote()
                << "a read of" << job.journalFile << "failed:" << e.what();
            if (round != job.round || !job.reports)
                continue;
            // a failed open is tried again with the next read
            if (db && !db->isOpen())
                db.reset();
            deliver(job.round, [failure = job.failure, message = QString::fromStdString(e.what())] {
                failure(message);
            });
        }
    }
    // Closes the connection while `context`, which its handler points to, still exists; `db` is
    // declared earlier and would outlive it.
    db.reset();
}

} // namespace qvn

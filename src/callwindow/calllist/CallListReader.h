#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

class QThread;

namespace qvn {

class DbConnection;

// Reads the journal file for a list (the call list, the contacts dialog's list) on a thread of
// its own, on a connection of its own, so the list never waits for the journal. Reads run in the
// order they were asked for; what each returns runs on the GUI thread. A new round (another filter,
// a new reading of the journal) drops the queued reads and ends the one in progress at once: only
// the newest round reports.
class CallListReader : public QObject {
    Q_OBJECT
public:
    // A read on the reader's connection; what it returns runs on the GUI thread.
    using Read = std::function<std::function<void()>(DbConnection&)>;
    using Failure = std::function<void(const QString& message)>;

    explicit CallListReader(QObject* parent = nullptr);
    ~CallListReader() override;

    // Whether the reader can read this journal: an open file (a database in memory has no file
    // to read it from).
    static bool canRead(const DbConnection* db);

    // Drops the queued reads and ends the running one.
    void newRound();
    // Queues a read of the journal file `journalFile` in the current round.
    void post(const QString& journalFile, Read read, Failure failure);
    // Opens the connection to `journalFile` before the first read needs it and runs `warmUp` on
    // it (a read whose pages the next reads need); does nothing when the connection is open
    // already, and reports nothing.
    void openAhead(const QString& journalFile,
                   const std::function<void(DbConnection&)>& warmUp = {});
    // Reads of the current round not yet reported.
    int pending() const { return outstanding; }

private:
    struct Job {
        quint64 round = 0;
        QString journalFile;
        Read read;
        Failure failure;
        bool reports = true;
    };
    void run();
    void deliver(quint64 round, std::function<void()> report);

    std::mutex lock;
    std::condition_variable wake;
    std::deque<Job> queue; // guarded by `lock`
    bool stopping = false; // guarded by `lock`
    // a read of an older round is abandoned
    std::atomic<quint64> round{0};
    int outstanding = 0;
    QThread* worker;
};

} // namespace qvn

#pragma once

#include <QString>
#include <atomic>
#include <thread>

namespace qvn {

class DbConnection;

// While it lives, the write-ahead log of a database file is copied back into the file on a
// thread of its own, on a connection of its own, instead of inside the commit on `db` that
// fills it: a long series of small writes on the GUI thread then never waits for that copy and
// its flush to disk. Does nothing for a database in memory or on a server.
class CheckpointsAside {
public:
    explicit CheckpointsAside(DbConnection& db);
    ~CheckpointsAside();
    CheckpointsAside(const CheckpointsAside&) = delete;
    CheckpointsAside& operator=(const CheckpointsAside&) = delete;

private:
    void run(const QString& file);

    DbConnection& m_db;
    int m_autoCheckpoint = -1; // the connection's own setting, -1 while nothing was changed
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace qvn

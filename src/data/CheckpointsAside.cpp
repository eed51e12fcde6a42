/*
 * Runs a thread that opens a second connection to the same file and checkpoints its log at a fixed
 * interval. The constructor switches off automatic checkpoints on the caller's connection, and the
 * destructor ends the thread before it restores them.
 */
#include "data/CheckpointsAside.h"

#include "data/DbConnection.h"

#include <chrono>
#include <sqlite3.h>

namespace qvn {

namespace {

// How often the thread copies what the log holds.
constexpr auto Interval = std::chrono::milliseconds(50);

} // namespace

CheckpointsAside::CheckpointsAside(DbConnection& db)
    : m_db(db) {
    // m_autoCheckpoint stays -1 here, which tells the destructor that there is no thread to join.
    if (!db.isOpen() || !db.isSqlite() || db.filePath().startsWith(u"file:"))
        return;
    m_autoCheckpoint = db.scalar(QStringLiteral("PRAGMA wal_autocheckpoint")).toInt();
    db.scalar(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
    m_thread = std::thread([this, file = db.filePath()] { run(file); });
}

CheckpointsAside::~CheckpointsAside() {
    if (m_autoCheckpoint < 0)
        return;
    m_stop = true;
    m_thread.join();
    if (m_db.isOpen())
        m_db.scalar(QStringLiteral("PRAGMA wal_autocheckpoint = %1").arg(m_autoCheckpoint));
}

void CheckpointsAside::run(const QString& file) {
    sqlite3* own = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &own, SQLITE_OPEN_READWRITE, nullptr) ==
        SQLITE_OK) {
        // a passive checkpoint copies what no reader still needs and never blocks the writer
        while (!m_stop) {
            sqlite3_wal_checkpoint_v2(own, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            std::this_thread::sleep_for(Interval);
        }
        // Picks up what was committed during the last sleep.
        sqlite3_wal_checkpoint_v2(own, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
    // SQLite can hand out a handle even when opening fails, so it is closed on both paths.
    sqlite3_close(own);
}

} // namespace qvn

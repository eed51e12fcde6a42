/*
 * Runs the journal's index build on a low-priority thread, in a loop of small steps. start and
 * stop are called from outside that thread and steer it through m_stopping, which run reads before
 * each step. Progress and the end come back as signals emitted on the build's thread.
 */
#include "data/SearchIndexBuilder.h"

#include "data/DataLog.h"
#include "data/DbConnection.h"
#include "data/JournalSearchIndex.h"

#include <QMutexLocker>
#include <QThread>

namespace qvn {

namespace {

// Rows per step: about 10 ms of indexing, the longest a journal write of the window waits.
constexpr qint64 StepRows = 200;
// The pause after each step leaves the database to the window's writes and reads.
constexpr int PauseMs = 5;

} // namespace

SearchIndexBuilder::SearchIndexBuilder(QObject* parent)
    : QObject(parent) {}

SearchIndexBuilder::~SearchIndexBuilder() {
    stop();
}

bool SearchIndexBuilder::isRunning() const {
    return m_thread && m_thread->isRunning();
}

void SearchIndexBuilder::start(const QString& filePath) {
    if (isRunning())
        return;
    // A finished thread is still held here and is released first. The flag is cleared only
    // afterwards, because stop sets it.
    stop();
    m_stopping = false;
    m_thread.reset(QThread::create([this, filePath] { run(filePath); }));
    m_thread->start(QThread::LowPriority);
}

void SearchIndexBuilder::stop() {
    if (!m_thread)
        return;
    m_stopping = true;
    m_thread->wait();
    m_thread.reset();
}

void SearchIndexBuilder::run(const QString& filePath) {
    bool complete = false;
    try {
        DbConnection db(QStringLiteral("Suchindex"));
        // Opened inside run because a Qt SQL connection may be used only in the thread that
        // created it.
        db.openFile(filePath, false);
        while (!m_stopping) {
            journalsearch::BuildState state;
            {
                // Held for the step alone, so others can take the gate during the signal and the
                // pause.
                QMutexLocker gate(&DbConnection::indexBuildGate());
                state = journalsearch::buildStep(db, StepRows);
            }
            Q_EMIT progressed(state.percent());
            if (!state.running) {
                complete = true;
                break;
            }
            QThread::msleep(PauseMs);
        }
    } catch (const std::exception& e) {
        qCWarning(lcData).noquote() << "the search index build stopped:" << e.what();
    }
    Q_EMIT ended(complete);
}

} // namespace qvn

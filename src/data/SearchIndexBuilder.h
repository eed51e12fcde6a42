#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

class QThread;

namespace qvn {

// Fills the journal's new search indexes (journalsearch::buildStep) on a thread and a
// connection of its own, a small step at a time, so the window and the journal's writers go
// on meanwhile. A build cut short by a quit goes on at the next start.
class SearchIndexBuilder : public QObject {
    Q_OBJECT
public:
    explicit SearchIndexBuilder(QObject* parent = nullptr);
    ~SearchIndexBuilder() override;

    // Starts the build of the journal in `filePath` unless one runs.
    void start(const QString& filePath);
    // Ends the build after its current step and waits for that.
    void stop();
    bool isRunning() const;

Q_SIGNALS:
    // From the build's thread: the share of the rows indexed so far.
    void progressed(int percent);
    // From the build's thread: every index is complete (`complete`), or the build ended early.
    void ended(bool complete);

private:
    void run(const QString& filePath);

    std::unique_ptr<QThread> m_thread;
    std::atomic_bool m_stopping{false};
};

} // namespace qvn

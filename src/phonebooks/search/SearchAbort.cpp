/*
 * Lets any thread end a worker's blocking exchange: one mutex orders the abort flag against the
 * wake action, and a watcher thread calls abort() when a deadline passes before its guard is
 * destroyed.
 */
#include "phonebooks/search/SearchAbort.h"

#include <chrono>

namespace qvn {

void SearchAbort::abort() {
    std::lock_guard lock(m_lock);
    if (m_aborted)
        return;
    m_aborted = true;
    // Runs under m_lock, which is not recursive, so the action must not call back into this
    // object.
    if (m_wake)
        m_wake();
}

bool SearchAbort::isAborted() const {
    std::lock_guard lock(m_lock);
    return m_aborted;
}

void SearchAbort::reset() {
    std::lock_guard lock(m_lock);
    m_aborted = false;
}

void SearchAbort::setWakeAction(std::function<void()> wake) {
    std::lock_guard lock(m_lock);
    m_wake = std::move(wake);
    if (m_aborted && m_wake)
        m_wake();
}

void SearchAbort::clearWakeAction() {
    std::lock_guard lock(m_lock);
    m_wake = nullptr;
}

DeadlineGuard::DeadlineGuard(SearchAbort& abort, QDeadlineTimer deadline)
    : m_watch([this, &abort, deadline] {
        std::unique_lock lock(m_lock);
        // remainingTime() is -1 for a forever timer; clamped to 0 it would abort at once.
        if (deadline.isForever()) {
            m_ended.wait(lock, [this] { return m_done; });
            return;
        }
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::milliseconds(qMax<qint64>(0, deadline.remainingTime()));
        if (!m_ended.wait_until(lock, until, [this] { return m_done; }))
            abort.abort();
    }) {}

DeadlineGuard::~DeadlineGuard() {
    {
        // Set under the lock, so the watcher cannot miss the notification between its test and its
        // sleep.
        std::lock_guard lock(m_lock);
        m_done = true;
    }
    m_ended.notify_all();
    m_watch.join();
}

} // namespace qvn

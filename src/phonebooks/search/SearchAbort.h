#pragma once

#include <QDeadlineTimer>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace qvn {

// Ends a phonebook exchange that runs on a worker thread from any other thread: the worker
// registers how its blocked call is woken (shutting its socket down, interrupting its
// statement) while that call runs, and asks `isAborted()` between its steps.
class SearchAbort {
public:
    // Sets the flag and runs the registered action; later calls do nothing.
    void abort();
    bool isAborted() const;
    // Clears the flag for the next exchange of the same owner.
    void reset();
    // Runs `wake` on abort, at once when aborted already, until cleared. Clearing waits for a
    // running action, so the worker may free what the action uses right afterwards.
    void setWakeAction(std::function<void()> wake);
    void clearWakeAction();

private:
    mutable std::mutex m_lock;
    bool m_aborted = false;
    std::function<void()> m_wake;
};

// Aborts at the deadline unless destroyed first: the worker's own bound, whether or not the
// thread that started it is still waiting.
class DeadlineGuard {
public:
    DeadlineGuard(SearchAbort& abort, QDeadlineTimer deadline);
    ~DeadlineGuard();
    DeadlineGuard(const DeadlineGuard&) = delete;
    DeadlineGuard& operator=(const DeadlineGuard&) = delete;

private:
    std::mutex m_lock;
    std::condition_variable m_ended;
    bool m_done = false;
    std::thread m_watch;
};

} // namespace qvn

#pragma once

#include "phonebooks/extdb/DbsPhonebook.h"

#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

namespace qvn {

// The check window's database connection on a thread of its own: its Connect, Search and
// Disconnect run there one after the other (the connection belongs to the thread that opened
// it), while the window keeps answering. A step is bounded by the connection's own waits and
// by `deadlineMs`, at which its statement is interrupted or its socket shut. The log-in dialog
// the server may ask for is shown on the window's thread.
class DbsCheckThread {
public:
    DbsCheckThread(CheckLog log, DbsLogInAsker askLogIn);
    // Aborts a running step; the thread ends with it, without being waited for.
    ~DbsCheckThread();
    DbsCheckThread(const DbsCheckThread&) = delete;
    DbsCheckThread& operator=(const DbsCheckThread&) = delete;

    // Runs `step` on the worker and handles the window's events until it ends; false when the
    // program quit meanwhile or this was destroyed (the step is then aborted, and still waited
    // for, since it may write to the caller's variables). Between steps
    // the phonebook may be read from the calling thread.
    bool run(const std::function<void(DbsPhonebook&)>& step, int deadlineMs);
    DbsPhonebook& phonebook();
    // Whether the worker's connection was open at the end of the last step.
    bool isConnected() const { return m_connected; }
    // Whether the last step was cut short at its deadline.
    bool timedOut() const { return m_timedOut; }

private:
    class Worker;
    struct LogInRelay;
    struct Step;

    std::shared_ptr<LogInRelay> m_logIn;
    QThread* m_thread; // deletes itself once it has ended
    Worker* m_worker;  // lives on m_thread
    std::shared_ptr<Step> m_running;
    bool m_connected = false;
    bool m_timedOut = false;
    // expires with this object, for a wait that outlives it
    std::shared_ptr<int> m_lifetime = std::make_shared<int>();
};

} // namespace qvn

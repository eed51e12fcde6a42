#include "phonebooks/extdb/DbsCheckThread.h"

#include "links/BoundedWait.h"

#include <QCoreApplication>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace qvn {

// Hands the worker's question for a log-in to the window's thread and waits for the answer,
// or for being dropped when the window goes.
struct DbsCheckThread::LogInRelay : std::enable_shared_from_this<LogInRelay> {
    DbsLogInAsker askOnGui;
    std::mutex lock;
    std::condition_variable answered;
    std::optional<std::optional<DbsLogIn>> answer;
    bool dropped = false;

    std::optional<DbsLogIn> ask() {
        {
            std::lock_guard guard(lock);
            answer.reset();
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self = shared_from_this()] {
                const std::optional<DbsLogIn> given = self->askOnGui();
                std::lock_guard guard(self->lock);
                self->answer = given;
                self->answered.notify_all();
            },
            Qt::QueuedConnection);
        std::unique_lock guard(lock);
        answered.wait(guard, [this] { return answer.has_value() || dropped; });
        return dropped ? std::nullopt : *answer;
    }
    void drop() {
        std::lock_guard guard(lock);
        dropped = true;
        answered.notify_all();
    }
};

// One step while it runs: its abort and whether it has ended, shared with the worker.
struct DbsCheckThread::Step {
    SearchAbort abort;
    std::atomic<bool> done{false};
    std::atomic<bool> connected{false};
    std::atomic<bool> timedOut{false};
};

// Holds the phonebook on the worker, so that its connection is made and closed there.
class DbsCheckThread::Worker : public QObject {
public:
    Worker(CheckLog log, DbsLogInAsker askLogIn)
        : m_log(std::move(log))
        , m_askLogIn(std::move(askLogIn)) {}
    ~Worker() override {
        if (m_dbs)
            m_dbs->Disconnect();
    }

    void run(const std::function<void(DbsPhonebook&)>& step, const std::shared_ptr<Step>& state,
             int deadlineMs) {
        if (!m_dbs)
            m_dbs.emplace(m_log, m_askLogIn, &m_abort);
        m_abort.reset();
        {
            const DeadlineGuard guard(m_abort, QDeadlineTimer(deadlineMs));
            // the window aborts through its step; the phonebook listens to the worker's abort
            state->abort.setWakeAction([this] { m_abort.abort(); });
            step(*m_dbs);
            state->abort.clearWakeAction();
        }
        state->connected = m_dbs->isConnected();
        state->timedOut = m_abort.isAborted();
        state->done = true;
        state->done.notify_all();
    }
    DbsPhonebook& phonebook() { return *m_dbs; }

private:
    CheckLog m_log;
    DbsLogInAsker m_askLogIn;
    SearchAbort m_abort;
    std::optional<DbsPhonebook> m_dbs;
};

DbsCheckThread::DbsCheckThread(CheckLog log, DbsLogInAsker askLogIn)
    : m_logIn(std::make_shared<LogInRelay>())
    , m_thread(new QThread) {
    m_logIn->askOnGui = std::move(askLogIn);
    DbsLogInAsker relayed;
    if (m_logIn->askOnGui)
        relayed = [relay = m_logIn] {
            return relay->ask();
        };
    m_worker = new Worker(std::move(log), std::move(relayed));
    m_thread->setObjectName(QStringLiteral("DBS Prüfen"));
    m_worker->moveToThread(m_thread);
    QObject::connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    QObject::connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    m_thread->start();
}

DbsCheckThread::~DbsCheckThread() {
    if (m_running)
        m_running->abort.abort();
    m_logIn->drop();
    // after the steps posted before (a running one ends by its abort), the thread ends and
    // takes its worker along
    QMetaObject::invokeMethod(
        m_worker, [thread = m_thread] { thread->quit(); }, Qt::QueuedConnection);
}

bool DbsCheckThread::run(const std::function<void(DbsPhonebook&)>& step, int deadlineMs) {
    const auto state = std::make_shared<Step>();
    const std::shared_ptr<LogInRelay> logIn = m_logIn;
    const std::weak_ptr<int> alive = m_lifetime;
    m_running = state;
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, step, state, deadlineMs] { worker->run(step, state, deadlineMs); },
        Qt::QueuedConnection);
    // The step writes into its caller's variables: it is waited for to its end, also when this
    // is destroyed by the events handled meanwhile (then only the step's state is looked at).
    if (!waitUntil(INT_MAX, [state] { return state->done.load(); })) {
        // the program ends: the step is cut short
        state->abort.abort();
        logIn->drop();
        state->done.wait(false);
        return false;
    }
    if (alive.expired())
        return false;
    m_running.reset();
    m_connected = state->connected;
    m_timedOut = state->timedOut;
    // the step's last log lines are shown before its outcome
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    return true;
}

DbsPhonebook& DbsCheckThread::phonebook() {
    return m_worker->phonebook();
}

} // namespace qvn

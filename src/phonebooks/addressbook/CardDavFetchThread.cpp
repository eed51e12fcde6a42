/*
 * Runs an address book fetch on a thread of its own and delivers the outcome on the thread of the
 * FetchThread object. start() and abort() are queued to the worker, so they return at once and
 * take effect there in the order given. Every start has a run number that comes back with its
 * outcome, and arrived() drops an outcome whose number is no longer current.
 */
#include "phonebooks/addressbook/CardDavFetchThread.h"

#include "phonebooks/addressbook/CardDavClient.h"

namespace qvn::carddav {

// The fetch's side on the worker: the fetch is made there, so that its sockets and timers
// belong to that thread, and its outcome is posted back tagged with the start it answers.
class FetchThread::Worker : public QObject {
public:
    explicit Worker(FetchThread* owner)
        : m_owner(owner) {}

    void start(quint64 run, const QString& url, const QString& user, const QString& password,
               int timeoutMs) {
        if (!m_fetch) {
            m_fetch = new AddressBookFetch(this);
            connect(m_fetch, &AddressBookFetch::fetched, this,
                    [this](const QList<ServerCard>& cards) { post(cards, {}); });
            connect(m_fetch, &AddressBookFetch::failed, this,
                    [this](const QString& reason) { post({}, reason); });
        }
        m_run = run;
        m_fetch->start(url, user, password, timeoutMs);
    }
    void abort() {
        if (m_fetch)
            m_fetch->abort();
    }

private:
    // The owner outlives the worker's thread: it waits for it to end.
    void post(const QList<ServerCard>& cards, const QString& failure) {
        // The run number is copied when the outcome is posted, so a start handled before delivery
        // cannot relabel it.
        QMetaObject::invokeMethod(
            m_owner,
            [owner = m_owner, run = m_run, cards, failure] { owner->arrived(run, cards, failure); },
            Qt::QueuedConnection);
    }

    FetchThread* m_owner;
    AddressBookFetch* m_fetch = nullptr;
    quint64 m_run = 0;
};

FetchThread::FetchThread(QObject* parent)
    : QObject(parent)
    , m_worker(new Worker(this)) {
    m_thread.setObjectName(QStringLiteral("CardDAV"));
    m_worker->moveToThread(&m_thread);
    // The worker, and the fetch that is its child, are deleted on their own thread as it ends.
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

FetchThread::~FetchThread() {
    abort();
    m_thread.quit();
    m_thread.wait();
}

void FetchThread::start(const QString& url, const QString& user, const QString& password,
                        int timeoutMs) {
    const quint64 run = ++m_run;
    m_running = true;
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, run, url, user, password, timeoutMs] {
            worker->start(run, url, user, password, timeoutMs);
        },
        Qt::QueuedConnection);
}

void FetchThread::abort() {
    if (!std::exchange(m_running, false))
        return;
    // An outcome may already be queued for this thread, so the number moves on as well: after
    // start 5 an abort makes it 6, and the outcome of 5 is dropped even if start 7 is running by
    // then.
    ++m_run;
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker] { worker->abort(); }, Qt::QueuedConnection);
}

void FetchThread::arrived(quint64 run, const QList<ServerCard>& cards, const QString& failure) {
    if (run != m_run || !m_running)
        return;
    // Cleared before the signal, so a slot may call start() again without its new run being marked
    // as ended.
    m_running = false;
    if (failure.isEmpty())
        Q_EMIT fetched(cards);
    else
        Q_EMIT failed(failure);
}

} // namespace qvn::carddav

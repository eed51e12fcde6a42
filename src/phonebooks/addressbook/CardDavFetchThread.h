#pragma once

#include "phonebooks/addressbook/CardDavAnswer.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QThread>

namespace qvn::carddav {

// An AddressBookFetch on a thread of its own: the answer's bytes are received, gathered and
// taken apart there, so an address book of many MB never holds up the thread that asked for
// it. The same signals as the fetch itself, delivered to the owner's thread; after abort()
// or a new start() nothing of an earlier fetch arrives.
class FetchThread : public QObject {
    Q_OBJECT
public:
    explicit FetchThread(QObject* parent = nullptr);
    // Stops the fetch and waits for its thread to end (it only has its event loop to leave).
    ~FetchThread() override;

    void start(const QString& url, const QString& user, const QString& password, int timeoutMs);
    void abort();
    bool isRunning() const { return m_running; }

Q_SIGNALS:
    void fetched(const QList<qvn::carddav::ServerCard>& cards);
    void failed(const QString& reason);

private:
    class Worker;
    // The fetch's outcome, posted by the worker with the number of the start it belongs to.
    void arrived(quint64 run, const QList<ServerCard>& cards, const QString& failure);

    QThread m_thread;
    Worker* m_worker; // lives on m_thread
    quint64 m_run = 0;
    bool m_running = false;
};

} // namespace qvn::carddav

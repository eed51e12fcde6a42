#include "phonebooks/search/OutsideSearch.h"

#include "base/Error.h"

#include <QPointer>
#include <QThread>
#include <mutex>

namespace qvn {

namespace {
// The search gives a worker this long beyond its own deadline before naming it failed, so a
// worker that ends at its deadline can still say why.
constexpr int GraceMs = 250;
} // namespace

struct OutsideSearch::Slot {
    std::shared_ptr<SearchAbort> abort;
    quint64 attempt = 0;
    bool done = false;
    SourceAnswer answer;
    QTimer deadline;
};

// Where the workers post their answers: the search while it lives, nobody afterwards.
struct OutsideSearch::Mailbox {
    std::mutex lock;
    OutsideSearch* receiver = nullptr;

    void post(int index, quint64 attempt, SourceAnswer answer) {
        std::lock_guard guard(lock);
        if (!receiver)
            return;
        // queued to the receiver: dropped by Qt should it be destroyed before delivery
        QMetaObject::invokeMethod(
            receiver,
            [r = receiver, index, attempt, a = std::move(answer)] {
                r->answered(index, attempt, a);
            },
            Qt::QueuedConnection);
    }
};

OutsideSearch::OutsideSearch(QList<OutsideSource> sources, PhonebookSearchReport report,
                             QObject* parent)
    : QObject(parent)
    , m_sources(std::move(sources))
    , m_report(std::move(report))
    , m_mailbox(std::make_shared<Mailbox>()) {
    m_mailbox->receiver = this;
    for (int i = 0; i < m_sources.size(); ++i) {
        auto slot = std::make_unique<Slot>();
        slot->deadline.setSingleShot(true);
        connect(&slot->deadline, &QTimer::timeout, this, [this, i] { timedOut(i); });
        m_slots.push_back(std::move(slot));
    }
}

OutsideSearch::~OutsideSearch() {
    cancel();
}

void OutsideSearch::cancel() {
    m_cancelled = true;
    m_report = {};
    {
        std::lock_guard guard(m_mailbox->lock);
        m_mailbox->receiver = nullptr;
    }
    for (const auto& slot : m_slots) {
        slot->deadline.stop();
        if (slot->abort)
            slot->abort->abort();
    }
}

void OutsideSearch::start() {
    for (int i = 0; i < int(m_slots.size()); ++i)
        launch(i);
    release();
}

void OutsideSearch::launch(int index) {
    Slot& slot = *m_slots[size_t(index)];
    slot.abort = std::make_shared<SearchAbort>();
    const quint64 attempt = ++slot.attempt;
    slot.deadline.start(m_sources[index].deadlineMs + GraceMs);
    QThread* worker =
        QThread::create([run = m_sources[index].run, abort = slot.abort, mailbox = m_mailbox, index,
                         attempt] { mailbox->post(index, attempt, run(*abort)); });
    worker->setObjectName(QStringLiteral("Telefonbuch ") + m_sources[index].name);
    // a worker still running when the program ends is left to the end of the process
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

void OutsideSearch::answered(int index, quint64 attempt, const SourceAnswer& answer) {
    Slot& slot = *m_slots[size_t(index)];
    if (m_cancelled || slot.done || attempt != slot.attempt)
        return;
    slot.deadline.stop();
    const OutsideSource& source = m_sources[index];
    slot.answer = answer;
    if (answer.logInRefused && source.askLogInAgain) {
        const QPointer<OutsideSearch> alive(this);
        const QString refused = source.askLogInAgain();
        if (!alive || m_cancelled)
            return;
        if (refused.isEmpty()) {
            launch(index);
            return;
        }
        slot.answer.failure = refused;
    }
    slot.done = true;
    release();
}

void OutsideSearch::timedOut(int index) {
    Slot& slot = *m_slots[size_t(index)];
    if (m_cancelled || slot.done)
        return;
    slot.abort->abort();
    slot.answer = SourceAnswer();
    slot.answer.failure = QStringLiteral("Zeitüberschreitung: keine Antwort innerhalb von %1 s")
                              .arg(qMax(1, m_sources[index].deadlineMs / 1000));
    slot.done = true;
    release();
}

void OutsideSearch::release() {
    bool added = false;
    while (m_released < int(m_slots.size()) && m_slots[size_t(m_released)]->done) {
        const SourceAnswer& answer = m_slots[size_t(m_released)]->answer;
        const OutsideSource& source = m_sources[m_released];
        QString failure = answer.failure;
        try {
            if (source.take)
                source.take(answer);
        } catch (const Error& e) {
            failure = e.message();
        }
        if (!failure.isEmpty())
            m_outcome.failures.append({source.name, failure, answer.connected});
        for (const QString& note : answer.notes)
            m_outcome.notes << source.name + QStringLiteral(": ") + note;
        added = added || !answer.hits.isEmpty();
        ++m_released;
    }
    if (added && m_report.progressed)
        m_report.progressed();
    if (isFinished() && m_report.finished) {
        // the last call: the report may start the next search, which destroys this one
        const auto finished = std::move(m_report.finished);
        m_report.finished = nullptr;
        finished(m_outcome);
    }
}

} // namespace qvn

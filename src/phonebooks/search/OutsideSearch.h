#pragma once

#include "data/PhonebookConnectors.h"
#include "phonebooks/search/SearchAbort.h"
#include "phonebooks/search/SourceAnswer.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

namespace qvn {

// One outside phonebook of a search: its exchange, run on a worker thread of its own, and
// what the GUI thread does with its answer.
struct OutsideSource {
    QString name;
    // When the source is given up and named failed ("Zeitüberschreitung"); the worker ends
    // at the same time by its own guard.
    int deadlineMs = 0;
    // The whole exchange; blocks, never touches the GUI thread's objects.
    std::function<SourceAnswer(SearchAbort&)> run;
    // Puts the answer into Memory.Phonebook (and post-processes it), on the GUI thread.
    std::function<void(const SourceAnswer&)> take;
    // Asked on the GUI thread when the server refused the log-in: an empty text to run again
    // (with what the user entered), else why not ("Anmeldung verworfen!").
    std::function<QString()> askLogInAgain;
};

// The outside steps of one phonebook search: every source runs at once on a worker thread of
// its own; their hits are put into Memory.Phonebook in the order of the sources, each as soon
// as it and those before it have answered, so the groups keep the order of the steps. The GUI
// thread never waits: answers arrive as queued calls, deadlines are timers. Destroying the
// search drops what is still to come and aborts the workers.
class OutsideSearch : public QObject {
    Q_OBJECT
public:
    OutsideSearch(QList<OutsideSource> sources, PhonebookSearchReport report,
                  QObject* parent = nullptr);
    ~OutsideSearch() override;

    void start();
    // Drops what is still to come and aborts the workers; nothing is reported afterwards.
    void cancel();
    bool isFinished() const { return m_released == int(m_slots.size()); }

private:
    struct Slot;
    struct Mailbox;

    void launch(int index);
    void answered(int index, quint64 attempt, const SourceAnswer& answer);
    void timedOut(int index);
    void release();

    QList<OutsideSource> m_sources;
    PhonebookSearchReport m_report;
    std::vector<std::unique_ptr<Slot>> m_slots;
    std::shared_ptr<Mailbox> m_mailbox;
    int m_released = 0;
    bool m_cancelled = false;
    PhonebookSearchOutcome m_outcome;
};

} // namespace qvn

#pragma once

#include "data/CallJournal.h"

#include <QDateTime>
#include <QPointer>
#include <QString>

namespace qvn {

// A call as the journal keeps it: its key, its direction and its parties as the device reports
// them, numbers in journal form.
struct JournalCall {
    int callId = 0;
    int handle = 0;
    bool incoming = false;
    bool outgoing = false;
    QString calledName;
    QString calledNumber;
    QString callerName;
    QString callerNumber;
    // When the device reported the call's end; invalid while it runs.
    QDateTime endTime;
};

// What a step that updates a call's row or makes it did: the rows the update changed, and
// whether the row had to be made.
struct JournalUpsert {
    int updated = 0;
    bool created = false;
};

// What the end of a call wrote: the end time, then the contact name.
struct JournalEnd {
    int ended = 0;
    int named = 0;
};

// Turns the call events of the line layer, the softphone and STAP into journal operations, with
// the rules every device follows: call begin and call information arrive in either order, so an
// update that finds no row makes it; a call's end time is written before its contact name is
// looked up. Without a journal nothing is written (each link checks hasJournal() before it
// logs what was written).
class JournalRecorder {
public:
    CallJournal* journal() const { return m_journal; }
    void setJournal(CallJournal* journal) { m_journal = journal; }
    bool hasJournal() const { return m_journal; }

    // A call began whose row is made now (softphone, STAP).
    void began(const JournalCall& call);
    // An incoming call's caller or an outgoing call's called party is known; the row is made
    // when there is none yet.
    JournalUpsert partyKnown(const JournalCall& call);
    // The caller is known from the call information; the row is made when there is none yet.
    // Information about a call that has ended updates its row and makes none.
    JournalUpsert callerKnown(const JournalCall& call);
    // The called party changed (a call forwarded or picked up elsewhere).
    int calledKnown(const JournalCall& call);
    // The party the call is connected to is known (a transferred incoming call).
    int connectedPartyKnown(const JournalCall& call, const QString& connectedName,
                            const QString& connectedNumber, const QDateTime& connectTime);
    // The call was answered.
    int connected(const JournalCall& call, const QDateTime& connectTime);
    // The call ended: its end time, then its contact name.
    JournalEnd ended(const JournalCall& call, const QDateTime& endTime);

private:
    JournalUpsert createUnlessUpdated(const JournalCall& call, int updated);

    QPointer<CallJournal> m_journal;
};

} // namespace qvn

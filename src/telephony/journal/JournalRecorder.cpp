/*
 * Forwards call data to the journal and lets the number of rows an update changed decide whether a
 * row has to be created. The recorder holds no call data between events; each method works from
 * the call passed to it. Its only state is a guarded pointer to the journal, which turns null when
 * the journal is destroyed, so each public method that writes tests it first.
 */
#include "telephony/journal/JournalRecorder.h"

namespace qvn {

void JournalRecorder::began(const JournalCall& c) {
    if (m_journal)
        m_journal->CreateRecordLog(c.callId, c.handle, c.incoming, c.outgoing, c.calledName,
                                   c.calledNumber, c.callerName, c.callerNumber);
}

// The update has already run when this is called. One changed row gives {1, false}; none creates
// the row and gives {0, true}. Creation stores the names and numbers too, so no second update
// follows.
JournalUpsert JournalRecorder::createUnlessUpdated(const JournalCall& call, int updated) {
    if (updated != 0)
        return {updated, false};
    began(call);
    return {0, true};
}

JournalUpsert JournalRecorder::partyKnown(const JournalCall& c) {
    if (!m_journal)
        return {};
    int updated = 0;
    // Incoming is tested first and wins if both flags are set. With neither set no update runs,
    // and the count of 0 leads to a new row.
    if (c.incoming)
        updated = m_journal->UpdRecordLogCallerID(c.callId, c.handle, true, c.outgoing,
                                                  c.callerName, c.callerNumber);
    else if (c.outgoing)
        updated = m_journal->UpdRecordLogCalledID(c.callId, c.handle, false, true, c.calledName,
                                                  c.calledNumber);
    return createUnlessUpdated(c, updated);
}

JournalUpsert JournalRecorder::callerKnown(const JournalCall& c) {
    if (!m_journal)
        return {};
    // a row made now would never end
    if (c.endTime.isValid())
        return {m_journal->UpdRecordLogCallerIDAfterEnd(c.callId, c.handle, c.incoming, c.outgoing,
                                                        c.callerName, c.callerNumber, c.endTime),
                false};
    return createUnlessUpdated(c, m_journal->UpdRecordLogCallerID(c.callId, c.handle, c.incoming,
                                                                  c.outgoing, c.callerName,
                                                                  c.callerNumber));
}

// Unlike callerKnown, a count of 0 creates no row here.
int JournalRecorder::calledKnown(const JournalCall& c) {
    if (!m_journal)
        return 0;
    return m_journal->UpdRecordLogCalledID(c.callId, c.handle, c.incoming, c.outgoing, c.calledName,
                                           c.calledNumber);
}

int JournalRecorder::connectedPartyKnown(const JournalCall& c, const QString& connectedName,
                                         const QString& connectedNumber,
                                         const QDateTime& connectTime) {
    if (!m_journal)
        return 0;
    return m_journal->UpdRecordLogConnectedID(c.callId, c.handle, c.incoming, c.outgoing,
                                              connectedName, connectedNumber, c.calledNumber,
                                              c.callerNumber, connectTime);
}

int JournalRecorder::connected(const JournalCall& c, const QDateTime& connectTime) {
    // 0 therefore stands for a missing journal as well as for an update that changed nothing.
    if (!m_journal)
        return 0;
    return m_journal->UpdRecordLog(c.callId, c.handle, c.incoming, c.outgoing, c.calledNumber,
                                   c.callerNumber, connectTime);
}

JournalEnd JournalRecorder::ended(const JournalCall& c, const QDateTime& endTime) {
    if (!m_journal)
        return {};
    JournalEnd end;
    end.ended = m_journal->UpdRecordLogCallEnd(c.callId, c.handle, c.incoming, c.outgoing,
                                               c.calledNumber, c.callerNumber, endTime);
    // Runs even if the end time changed no row, and is given only the call id. The two counts are
    // kept apart.
    end.named = m_journal->UpdCallLogName(false, c.callId);
    return end;
}

} // namespace qvn

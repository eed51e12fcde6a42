/*
 * Keeps call records in a map and answers with the journal's result codes, so callers can be
 * tested without a database. Each update first goes through row(), which notes the operation and
 * looks the record up; the check for a closed journal comes after that, so refused calls are noted
 * too. The result is then -2 when closed, 0 without a usable row and 1 after a change.
 */
#include "FakeCallJournal.h"

namespace qvn::test {

// An ended row counts as missing unless evenEnded is set. After UpdRecordLogCallEnd on key (7, 1),
// UpdRecordLog on that key gets nullptr and returns 0.
FakeCallJournal::Row* FakeCallJournal::row(const QString& operation, int callId, int handle,
                                           bool evenEnded) {
    operations << operation;
    auto found = rows.find({callId, handle});
    return found == rows.end() || (found->ended && !evenEnded) ? nullptr : &*found;
}

int FakeCallJournal::CreateRecordLog(int callId, int handle, bool incoming, bool outgoing,
                                     const QString& calledName, const QString& calledNumber,
                                     const QString& callerName, const QString& callerNumber) {
    operations << QStringLiteral("CreateRecordLog");
    if (!open)
        return -2;
    // The stored name is the other party's: the caller's for an incoming call, else the called
    // one's. Inserting an existing key replaces its row and clears connected and ended.
    rows.insert({callId, handle}, {incoming, outgoing, calledNumber, callerNumber,
                                   incoming ? callerName : calledName, false, false});
    // Emitted after the insert, so a listener already finds the new row.
    Q_EMIT journalChanged();
    return 0;
}

int FakeCallJournal::UpdRecordLog(int callId, int handle, bool, bool, const QString& calledNumber,
                                  const QString& callerNumber, const QDateTime&) {
    Row* r = row(QStringLiteral("UpdRecordLog"), callId, handle);
    if (!open)
        return -2;
    if (!r)
        return 0;
    r->calledNumber = calledNumber;
    r->callerNumber = callerNumber;
    r->connected = true;
    return 1;
}

int FakeCallJournal::UpdRecordLogCalledID(int callId, int handle, bool, bool outgoing,
                                          const QString& calledName, const QString& calledNumber) {
    Row* r = row(QStringLiteral("UpdRecordLogCalledID"), callId, handle);
    if (!open)
        return -2;
    if (!r)
        return 0;
    r->calledNumber = calledNumber;
    // An empty name does not wipe one that is already known.
    if (outgoing && !calledName.isEmpty())
        r->name = calledName;
    return 1;
}

// The caller evaluates row() for the first argument, so the operation is noted before the closed
// check here.
int FakeCallJournal::setCaller(Row* r, bool incoming, const QString& callerName,
                               const QString& callerNumber) const {
    if (!open)
        return -2;
    if (!r)
        return 0;
    r->callerNumber = callerNumber;
    if (incoming && !callerName.isEmpty())
        r->name = callerName;
    return 1;
}

int FakeCallJournal::UpdRecordLogCallerID(int callId, int handle, bool incoming, bool,
                                          const QString& callerName, const QString& callerNumber) {
    return setCaller(row(QStringLiteral("UpdRecordLogCallerID"), callId, handle), incoming,
                     callerName, callerNumber);
}

int FakeCallJournal::UpdRecordLogCallerIDAfterEnd(int callId, int handle, bool incoming, bool,
                                                  const QString& callerName,
                                                  const QString& callerNumber, const QDateTime&) {
    // The true lets a late caller number reach a row that has already ended.
    return setCaller(row(QStringLiteral("UpdRecordLogCallerIDAfterEnd"), callId, handle, true),
                     incoming, callerName, callerNumber);
}

int FakeCallJournal::UpdRecordLogConnectedID(int callId, int handle, bool incoming, bool,
                                             const QString& connectedName,
                                             const QString& connectedNumber, const QString&,
                                             const QString&, const QDateTime&) {
    Row* r = row(QStringLiteral("UpdRecordLogConnectedID"), callId, handle);
    if (!open)
        return -2;
    if (!r)
        return 0;
    (incoming ? r->callerNumber : r->calledNumber) = connectedNumber;
    // Unlike the called and caller updates, this overwrites the name even with an empty one.
    r->name = connectedName;
    return 1;
}

int FakeCallJournal::UpdRecordLogCallEnd(int callId, int handle, bool, bool, const QString&,
                                         const QString&, const QDateTime&) {
    Row* r = row(QStringLiteral("UpdRecordLogCallEnd"), callId, handle);
    if (!open)
        return -2;
    if (!r)
        return 0;
    // The row stays in the map, marked as ended, so a test can still inspect it.
    r->ended = true;
    return 1;
}

int FakeCallJournal::UpdCallLogName(bool, int) {
    // No row is touched; the call is just noted and reports 0 changes.
    operations << QStringLiteral("UpdCallLogName");
    return open ? 0 : -2;
}

} // namespace qvn::test

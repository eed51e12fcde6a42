#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

namespace qvn {

// The call journal as the device links write it: one row per call, found by call identifier
// and handle. Operations return the number of changed rows (CreateRecordLog: 0), -1 after an
// engine error (shown), -2 when the journal is not open, -3 when there is nothing to change.
// Numbers are given raw and normalized by the journal.
class CallJournal : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual int CreateRecordLog(int callId, int handle, bool incoming, bool outgoing,
                                const QString& calledName, const QString& calledNumber,
                                const QString& callerName, const QString& callerNumber) = 0;
    virtual int UpdRecordLog(int callId, int handle, bool incoming, bool outgoing,
                             const QString& calledNumber, const QString& callerNumber,
                             const QDateTime& connectTime) = 0;
    virtual int UpdRecordLogCalledID(int callId, int handle, bool incoming, bool outgoing,
                                     const QString& calledName, const QString& calledNumber) = 0;
    virtual int UpdRecordLogCallerID(int callId, int handle, bool incoming, bool outgoing,
                                     const QString& callerName, const QString& callerNumber) = 0;
    // As UpdRecordLogCallerID, for call information that arrives after the call ended at
    // `endTime`: it updates the call's ended row and never an open row of a later call.
    virtual int UpdRecordLogCallerIDAfterEnd(int callId, int handle, bool incoming, bool outgoing,
                                             const QString& callerName, const QString& callerNumber,
                                             const QDateTime& endTime) = 0;
    virtual int UpdRecordLogConnectedID(int callId, int handle, bool incoming, bool outgoing,
                                        const QString& connectedName,
                                        const QString& connectedNumber, const QString& calledNumber,
                                        const QString& callerNumber,
                                        const QDateTime& connectTime) = 0;
    virtual int UpdRecordLogCallEnd(int callId, int handle, bool incoming, bool outgoing,
                                    const QString& calledNumber, const QString& callerNumber,
                                    const QDateTime& endTime) = 0;
    // The contact names of the call's rows (every row when `allRows`).
    virtual int UpdCallLogName(bool allRows, int callId) = 0;

Q_SIGNALS:
    // After each journal write: the call list reads the journal again.
    void journalChanged();
};

} // namespace qvn

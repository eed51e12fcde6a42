#pragma once

#include "data/CallJournal.h"

#include <QMap>
#include <QPair>
#include <QStringList>

namespace qvn::test {

// A journal in memory: one row per (call identifier, handle), updates change 1 row when it is
// there and 0 when not, like the real one; every operation is noted by name, in order. While
// closed, every operation answers -2 as the real journal does before it is opened.
class FakeCallJournal : public CallJournal {
    Q_OBJECT
public:
    struct Row {
        bool incoming = false;
        bool outgoing = false;
        QString calledNumber;
        QString callerNumber;
        QString name;
        bool connected = false;
        bool ended = false;
    };

    bool open = true;
    QStringList operations;
    QMap<QPair<int, int>, Row> rows;

    int CreateRecordLog(int callId, int handle, bool incoming, bool outgoing,
                        const QString& calledName, const QString& calledNumber,
                        const QString& callerName, const QString& callerNumber) override;
    int UpdRecordLog(int callId, int handle, bool incoming, bool outgoing,
                     const QString& calledNumber, const QString& callerNumber,
                     const QDateTime& connectTime) override;
    int UpdRecordLogCalledID(int callId, int handle, bool incoming, bool outgoing,
                             const QString& calledName, const QString& calledNumber) override;
    int UpdRecordLogCallerID(int callId, int handle, bool incoming, bool outgoing,
                             const QString& callerName, const QString& callerNumber) override;
    int UpdRecordLogCallerIDAfterEnd(int callId, int handle, bool incoming, bool outgoing,
                                     const QString& callerName, const QString& callerNumber,
                                     const QDateTime& endTime) override;
    int UpdRecordLogConnectedID(int callId, int handle, bool incoming, bool outgoing,
                                const QString& connectedName, const QString& connectedNumber,
                                const QString& calledNumber, const QString& callerNumber,
                                const QDateTime& connectTime) override;
    int UpdRecordLogCallEnd(int callId, int handle, bool incoming, bool outgoing,
                            const QString& calledNumber, const QString& callerNumber,
                            const QDateTime& endTime) override;
    int UpdCallLogName(bool allRows, int callId) override;

private:
    // Notes the operation; the row of the key, or nullptr when there is none or it is closed
    // (ended) and `evenEnded` is not set.
    Row* row(const QString& operation, int callId, int handle, bool evenEnded = false);
    // The caller's number, and the name of an incoming call, into the row found.
    int setCaller(Row* r, bool incoming, const QString& callerName,
                  const QString& callerNumber) const;
};

} // namespace qvn::test

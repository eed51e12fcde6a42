// The journal operations of the data module.
#include "data/TDMDbIsam.h"

#include "base/AllgProz.h"
#include "base/NameText.h"
#include "base/Prompter.h"
#include "base/WaitCursor.h"
#include "data/ContactRules.h"
#include "data/ContactSearchIndex.h"
#include "data/JournalPartners.h"
#include "data/JournalSql.h"
#include "data/SqlText.h"

#include <QSqlQueryModel>
#include <QTimer>

namespace qvn {

namespace {

QString normalized(const QString& number) {
    return allgProz().NormalizeNumber(number);
}

// Outgoing wins when both flags are set, and "0" stands for a call with neither: (true, true)
// gives "geh", (true, false) "kom", (false, false) "0".
QString direction(bool incoming, bool outgoing) {
    if (outgoing)
        return QStringLiteral("geh");
    return incoming ? QStringLiteral("kom") : QStringLiteral("0");
}

} // namespace

// The key has three parts because call ID and handle alone could match a row that another run of
// the program wrote.
QVariantMap TDMDbIsam::callKey(int callId, int handle) const {
    return {{QStringLiteral("CallID"), callId},
            {QStringLiteral("Handle"), handle},
            {QStringLiteral("Sitzung"), sessionId}};
}

int TDMDbIsam::writeJournal(const QString& sql, const QVariantMap& params, int rowsWhenKept) {
    // earlier calls are stored first, so the journal gets them in the order they happened
    storeKeptWrites();
    if (!backlog.isEmpty() || !isJournalOpen()) {
        keepWrite(sql, params);
        return rowsWhenKept;
    }
    int rows = -1;
    try {
        rows = database->exec(sql, params);
    } catch (const std::exception& e) {
        lastFailure = journalErrors.failed(database->filePath(), e);
        if (!JournalErrorNotice::passes(lastFailure))
            return -1;
        keepWrite(sql, params);
        return rowsWhenKept;
    }
    journalErrors.succeeded();
    if (QueSelCallLog())
        callLogViewRefresh->start();
    Q_EMIT journalChanged();
    return rows;
}

int TDMDbIsam::keptUpdateRows(int callId, int handle) const {
    return backlog.hasCall(callId, handle) ? 1 : 0;
}

int TDMDbIsam::CreateRecordLog(int callId, int handle, bool incoming, bool outgoing,
                               const QString& calledName, const QString& calledNumber,
                               const QString& callerName, const QString& callerNumber) {
    QString name;
    QString richtung = QStringLiteral("geh");
    if (outgoing)
        name = cleanName(calledName);
    if (incoming) {
        richtung = QStringLiteral("kom");
        name = cleanName(callerName);
    }
    QVariantMap params = callKey(callId, handle);
    params.insert({{QStringLiteral("Zeitpunkt"), QDateTime::currentDateTime()},
                   {QStringLiteral("CallerId"), normalized(callerNumber)},
                   {QStringLiteral("CalledId"), normalized(calledNumber)},
                   {QStringLiteral("Name"), name},
                   {QStringLiteral("Richtung"), richtung}});
    backlog.noteCall(callId, handle);
    handleOfCall.insert(callId, handle);
    const int rows = writeJournal(journalsql::createRecordLog(), params, 0);
    return rows < 0 ? rows : 0;
}

int TDMDbIsam::UpdRecordLog(int callId, int handle, bool, bool, const QString& calledNumber,
                            const QString& callerNumber, const QDateTime& connectTime) {
    QVariantMap params = callKey(callId, handle);
    params.insert({{QStringLiteral("Connect"), connectTime},
                   {QStringLiteral("CallerID"), normalized(callerNumber)},
                   {QStringLiteral("CalledID"), normalized(calledNumber)}});
    return writeJournal(journalsql::updRecordLog(), params, keptUpdateRows(callId, handle));
}

int TDMDbIsam::updateNumber(const QString& field, int callId, int handle, bool incoming,
                            bool outgoing, bool nameCase, const QString& rawName,
                            const QString& number, const QDateTime& callEnd) {
    const QString name = cleanName(rawName);
    QVariantMap params = callKey(callId, handle);
    params.insert({{field, normalized(number)},
                   {QStringLiteral("Name"), name},
                   {QStringLiteral("Richtung"), direction(incoming, outgoing)}});
    const bool ended = callEnd.isValid();
    if (ended)
        params.insert(QStringLiteral("Disconnect"), callEnd);
    const bool withName = nameCase && !name.isEmpty();
    return writeJournal(journalsql::updRecordLogNumber(field, withName, ended), params,
                        keptUpdateRows(callId, handle));
}

// `outgoing` is passed a second time as `nameCase`: the called party is the partner to be named
// only in an outgoing call.
int TDMDbIsam::UpdRecordLogCalledID(int callId, int handle, bool incoming, bool outgoing,
                                    const QString& calledName, const QString& calledNumber) {
    return updateNumber(QStringLiteral("CalledID"), callId, handle, incoming, outgoing, outgoing,
                        calledName, calledNumber);
}

// Mirror of `UpdRecordLogCalledID`: the caller's name counts only for an incoming call.
int TDMDbIsam::UpdRecordLogCallerID(int callId, int handle, bool incoming, bool outgoing,
                                    const QString& callerName, const QString& callerNumber) {
    return updateNumber(QStringLiteral("CallerID"), callId, handle, incoming, outgoing, incoming,
                        callerName, callerNumber);
}

// The end time selects the row of the ended call. It must be valid, since `updateNumber` treats an
// invalid one as a call still running.
int TDMDbIsam::UpdRecordLogCallerIDAfterEnd(int callId, int handle, bool incoming, bool outgoing,
                                            const QString& callerName, const QString& callerNumber,
                                            const QDateTime& endTime) {
    return updateNumber(QStringLiteral("CallerID"), callId, handle, incoming, outgoing, incoming,
                        callerName, callerNumber, endTime);
}

int TDMDbIsam::UpdRecordLogConnectedID(int callId, int handle, bool incoming, bool,
                                       const QString& connectedName, const QString& connectedNumber,
                                       const QString& calledNumber, const QString& callerNumber,
                                       const QDateTime& connectTime) {
    const QString connected = normalized(connectedNumber);
    const QString caller = normalized(callerNumber);
    const QString called = normalized(calledNumber);
    if (connected == caller || connected == called)
        return -3;
    QVariantMap params = callKey(callId, handle);
    params.insert({{QStringLiteral("Connect"), connectTime},
                   {QStringLiteral("CallerID"), incoming ? connected : caller},
                   {QStringLiteral("CalledID"), incoming ? called : connected},
                   {QStringLiteral("Name"), cleanName(connectedName)}});
    return writeJournal(journalsql::updRecordLogConnectedID(), params,
                        keptUpdateRows(callId, handle));
}

int TDMDbIsam::UpdRecordLogCallEnd(int callId, int handle, bool, bool, const QString&,
                                   const QString&, const QDateTime& endTime) {
    QVariantMap params = callKey(callId, handle);
    params.insert(QStringLiteral("Disconnect"), endTime);
    return writeJournal(journalsql::updRecordLogCallEnd(), params, keptUpdateRows(callId, handle));
}

int TDMDbIsam::UpdCallLogName(bool allRows, int callId) {
    const WaitCursor wait;
    // a call this run did not begin has no row of this session to name
    if (!allRows && !handleOfCall.contains(callId))
        return 0;
    const QVariantMap params =
        allRows ? QVariantMap() : callKey(callId, handleOfCall.value(callId));
    const int rows = writeJournal(journalsql::updCallLogName(allRows), params, 0);
    // new names for the whole journal replace many partner pairs
    if (allRows && rows > 0) {
        try {
            journalpartners::compact(*database);
        } catch (const std::exception& e) {
            journalErrors.failed(database->filePath(), e);
        }
    }
    return rows;
}

// Searching by the end of a number is turned into a range search by reversing the key: for the key
// 4567 the range starts at 7654 and ends at the upper bound of that prefix. When the database is
// closed, the returned query has no result.
QSqlQuery TDMDbIsam::SearchKontakteByNumber(const QString& number) {
    const QString key = contactLookupKey(number, dialingSettings().dialingRules());
    if (!isConnected())
        return QSqlQuery();
    // an empty key would match every contact with a number: ask for an empty range instead
    const QString from = key.isEmpty() ? QStringLiteral("\x01") : reversed(key);
    const QString to = key.isEmpty() ? QStringLiteral("\x01") : prefixUpperBound(from);
    return database->select(journalsql::contactsByNumberEnd(),
                            {{QStringLiteral("Von"), from}, {QStringLiteral("Bis"), to}});
}

int TDMDbIsam::DeleteOutlookProfileContacts() {
    if (DeletedOutlookProfile.isEmpty() || !isConnected())
        return 0;
    // Stays -1 unless the delete succeeds, which is how an error inside `guarded` reaches the
    // caller.
    int rows = -1;
    guarded([&] {
        rows = database->exec(journalsql::deleteOutlookContacts(),
                              {{QStringLiteral("OutlookProfil"), DeletedOutlookProfile}});
        if (rows > 0)
            contactsearch::compact(*database);
    });
    return rows;
}

} // namespace qvn

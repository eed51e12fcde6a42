#pragma once

#include "data/CallJournal.h"
#include "data/DbConnection.h"
#include "data/JournalErrorNotice.h"

#include <QDateTime>
#include <QObject>
#include <memory>

class QTimer;
class QSqlQueryModel;

namespace qvn {

class DataSettings;
class LiveTable;

// The data module: owns the databases "DbQVN", "DbProgramData" and the in-memory "Memory",
// opens them on its log-in timer, prepares the tables, purges old journal rows and offers the
// journal operations. Journal operations return the number of changed rows (CreateRecordLog:
// 0), -1 after an engine error (shown), -2 when "DbQVN" is not connected, -3 when there is
// nothing to change.
class TDMDbIsam : public CallJournal {
    Q_OBJECT
public:
    explicit TDMDbIsam(QObject* parent = nullptr);
    ~TDMDbIsam() override;

    void setSettings(const DataSettings* settings);

    QString DataDir;        // folder of DbQVN.sqlite
    QString ProgramDataDir; // folder of DbProgramData.sqlite
    QString DeletedOutlookProfile;
    QTimer* TimAutoLogIn;
    QTimer* TimReadAfterDatabaseOpen;

    // Opens, or re-opens with the current folders, the whole data store on the log-in timer.
    void startLogIn();
    // The last preparation added ArbeitK/MobilK/PrivatK to the contacts.
    bool ContactKeysAdded() const { return contactKeysAdded; }
    // Closes views and tables, then "DbProgramData", "DbQVN" and the session.
    void shutdown();

    bool isConnected() const;
    // "DbQVN" is connected and its tables are prepared: the journal takes writes.
    bool isJournalOpen() const;
    // The mark of this run's journal rows (`Sitzung`).
    const QString& sessionMark() const { return sessionId; }
    // The mark in `Dauer` of a call that an earlier run left open: its end was never seen.
    static QString unknownDurationMark();
    DbConnection& Database() { return *database; }
    DbConnection& DatabasePD() { return *databasePD; }
    DbConnection& Memory() { return *memory; }

    // The journal view (open once the tables are prepared, else nullptr). It re-reads the
    // journal once after a run of writes, when the program next handles its events.
    QSqlQueryModel* QueSelCallLog() const { return callLogView.get(); }
    // Editable tables, available while "DbQVN"/"DbProgramData" are open, else nullptr.
    LiveTable* TabKontakte() const { return tabKontakte.get(); }
    LiveTable* TabOutlook() const { return tabOutlook.get(); }

    // Journal operations; numbers are raw and normalized here.
    int CreateRecordLog(int callId, int handle, bool incoming, bool outgoing,
                        const QString& calledName, const QString& calledNumber,
                        const QString& callerName, const QString& callerNumber) override;
    int UpdRecordLog(int callId, int handle, bool incoming, bool outgoing,
                     const QString& calledNumber, const QString& callerNumber,
                     const QDateTime& connectTime) override;
    int UpdRecordLogCalledID(int callId, int handle, bool incoming, bool outgoing,
                             const QString& calledName, const QString& calledNumber) override;
    int UpdRecordLogCallerIDAfterEnd(int callId, int handle, bool incoming, bool outgoing,
                                     const QString& callerName, const QString& callerNumber,
                                     const QDateTime& endTime) override;
    int UpdRecordLogCallerID(int callId, int handle, bool incoming, bool outgoing,
                             const QString& callerName, const QString& callerNumber) override;
    int UpdRecordLogConnectedID(int callId, int handle, bool incoming, bool outgoing,
                                const QString& connectedName, const QString& connectedNumber,
                                const QString& calledNumber, const QString& callerNumber,
                                const QDateTime& connectTime) override;
    int UpdRecordLogCallEnd(int callId, int handle, bool incoming, bool outgoing,
                            const QString& calledNumber, const QString& callerNumber,
                            const QDateTime& endTime) override;
    int UpdCallLogName(bool allRows, int callId) override;
    // Stores the note of the journal row with this key; an empty note is stored as NULL (the
    // row has no note).
    int UpdCallLogNotiz(const QDateTime& zeitpunkt, int callId, int handle, const QString& notiz);

    // Contacts with a normalized number ending in the incoming number's lookup key (base
    // number rule of the dialing settings applied). No rows for an empty key or when closed.
    QSqlQuery SearchKontakteByNumber(const QString& number);
    // Deletes the contacts imported from `DeletedOutlookProfile` (after its profile row was
    // deleted); returns the rows deleted, -1 after an error (shown).
    int DeleteOutlookProfileContacts();

Q_SIGNALS:
    // Tables prepared and old rows purged: the late start-up may begin.
    void preparationFinished();

private:
    void TimAutoLogInTimer();
    QString dataFolder() const;
    void TimReadAfterDatabaseOpenTimer();
    void purgeOldCalls();
    void closeAbandonedCalls();
    QVariantMap callKey(int callId, int handle) const;
    void openViews();
    void closeViews();
    void refreshCallLogView();
    // Runs a journal statement; an engine error is told through `journalErrors` and gives -1.
    int writeJournal(const QString& sql, const QVariantMap& params);
    // Writes one number of the row (CalledID or CallerID) and its direction; the name only in
    // `nameCase` and when it is not empty. With a valid `callEnd`, the row of the ended call.
    int updateNumber(const QString& field, int callId, int handle, bool incoming, bool outgoing,
                     bool nameCase, const QString& name, const QString& number,
                     const QDateTime& callEnd = {});

    const DataSettings* settings = nullptr;
    std::unique_ptr<DbConnection> database;
    std::unique_ptr<DbConnection> databasePD;
    std::unique_ptr<DbConnection> memory;
    // The journal view reads through its own connection: a view that is not read to its end
    // keeps a snapshot, which must not stand in the way of the journal writes.
    std::unique_ptr<DbConnection> viewDatabase;
    std::unique_ptr<QSqlQueryModel> callLogView;
    QTimer* callLogViewRefresh;
    std::unique_ptr<LiveTable> tabKontakte;
    std::unique_ptr<LiveTable> tabOutlook;
    bool contactKeysAdded = false;
    bool tablesPrepared = false;
    JournalErrorNotice journalErrors;
    // Marks the journal rows of this run; the rows of other runs are never taken for its calls.
    const QString sessionId;
};

} // namespace qvn

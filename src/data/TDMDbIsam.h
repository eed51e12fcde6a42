#pragma once

#include "data/CallJournal.h"
#include "data/DbConnection.h"
#include "data/JournalBacklog.h"
#include "data/JournalErrorNotice.h"
#include "data/SearchIndexBuilder.h"

#include <QDateTime>
#include <QHash>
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
// 0), -1 after an engine error (shown), -3 when there is nothing to change. A write the journal
// cannot take now (not open, locked, read-only, full) is kept and stored later in its order;
// it returns the rows it is to change (1 for an update of a call of this run, else 0). While
// writes are kept or the journal is closed, `TimJournalRetry` opens it again and stores them.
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
    QTimer* TimJournalRetry;

    // Opens, or re-opens with the current folders, the whole data store on the log-in timer.
    void startLogIn();
    // The last preparation added ArbeitK/MobilK/PrivatK to the contacts.
    bool ContactKeysAdded() const { return contactKeysAdded; }
    // Closes views and tables, then "DbProgramData", "DbQVN" and the session; writes are
    // kept, without a retry, until the next log-in.
    void shutdown();

    bool isConnected() const;
    // "DbQVN" is connected and its tables are prepared: the journal takes writes.
    bool isJournalOpen() const;
    // The journal is open and holds every call of the run: no write is waiting.
    bool isJournalWorking() const { return isJournalOpen() && backlog.isEmpty(); }
    // Calls wait to be stored, or the last opening failed: the user is to know that the
    // journal is off (an opening still under way is not).
    bool isJournalOff() const { return openFailed || !backlog.isEmpty(); }
    // The share of the journal's rows the search index build has indexed, while one runs
    // (searches read without the index until it is complete); -1 without a build.
    int searchIndexPercent() const { return indexPercent; }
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
    // isJournalWorking() or isJournalOff() changed.
    void journalStateChanged();
    // searchIndexPercent() changed.
    void searchIndexProgressed();

private:
    void TimAutoLogInTimer();
    // The log-in chain's opening; `quiet` (a retry) tells no damaged file again.
    void logIn(bool quiet);
    // The folder of "DbQVN", made when it does not exist; an empty setting takes the default
    // folder, which `defaultFolderHint` then names.
    QString dataFolder(QString* defaultFolderHint) const;
    void prepareJournal();
    // Starts the build of search indexes the preparation left empty or unfinished.
    void buildSearchIndexes();
    // The retry timer: opens a closed or failing journal again, then stores the kept writes.
    void retryJournal();
    // Runs the whole log-in chain again, or opens only "DbQVN" again when the other databases
    // are open (their users keep them); nothing is shown when it fails again.
    void reopenQuietly();
    // Stores the kept writes in order until one fails for a cause that passes.
    void storeKeptWrites();
    void keepWrite(const QString& sql, const QVariantMap& params);
    void tellJournalState();
    void openingFailed();
    void closeAll();
    void TimReadAfterDatabaseOpenTimer();
    void purgeOldCalls();
    void closeAbandonedCalls();
    QVariantMap callKey(int callId, int handle) const;
    // The handle of the newest call this run began with each call identifier.
    QHash<int, int> handleOfCall;
    void openViews();
    void closeViews();
    void refreshCallLogView();
    // Runs a journal statement, or keeps it for later (returning `rowsWhenKept`); an engine
    // error is told through `journalErrors`, and one that does not pass gives -1.
    int writeJournal(const QString& sql, const QVariantMap& params, int rowsWhenKept);
    // The rows an update of this call changes once it is stored: 1 when the run made its row.
    int keptUpdateRows(int callId, int handle) const;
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
    JournalBacklog backlog;
    // The cause of the last failed write; a read-only, damaged or unreachable file is opened
    // anew before the next try, as SQLite keeps a file it opened read-only so.
    JournalErrorNotice::Cause lastFailure = JournalErrorNotice::Cause::None;
    bool openFailed = false;
    bool toldWorking = false;
    bool toldOff = false;
    bool shutDown = false;
    bool preparationAnnounced = false; // preparationFinished was sent for this opening
    SearchIndexBuilder* indexBuilder;
    int indexPercent = -1;
    // Marks the journal rows of this run; the rows of other runs are never taken for its calls.
    const QString sessionId;
};

} // namespace qvn

#pragma once

#include "data/DbConnection.h"
#include "phonebooks/CheckLog.h"
#include "phonebooks/extdb/DbsSettings.h"
#include "phonebooks/search/SearchAbort.h"
#include "phonebooks/search/SourceAnswer.h"

#include <QSqlRecord>
#include <functional>
#include <optional>

namespace qvn {

class PhonebookHits;

// The user name and password the remote log-in dialog returns; nothing when it was cancelled.
struct DbsLogIn {
    QString user;
    QString password;
};
using DbsLogInAsker = std::function<std::optional<DbsLogIn>()>;

// One external database used as a phonebook: Connect, Search and Disconnect of the check
// window and the phonebook search. Local mode opens the SQLite files of the connection's
// folder, each attached under its base name (made unique where two files share one or a
// name is SQLite's own), so the connection's SQL names their tables directly; remote mode
// opens the database "quorvin" on a PostgreSQL server. Each result row becomes a hit in
// answer(); `appendTo` puts them into Memory.Phonebook with the connection's name as `Source`.
// The connection belongs to the thread that connected it.
class DbsPhonebook {
public:
    // `abort` (not owned) interrupts a running statement from another thread.
    explicit DbsPhonebook(CheckLog log = {}, DbsLogInAsker askLogIn = {},
                          SearchAbort* abort = nullptr);

    // 0 when connected; -1 when the database did not open within one second or the log-in
    // was refused, its reason in lastError().
    int Connect(const DbsSettings& settings);
    // 0, or -1 when no connection came up. Engine errors of the statement raise qvn::Error.
    int Search(const DbsSettings& settings, const QString& text);
    void Disconnect();
    bool isConnected() const { return m_db.isOpen(); }

    const QString& lastError() const { return m_lastError; }
    // The rows of the last search while the check log is on, for the check window's view.
    const QList<QSqlRecord>& lastRows() const { return m_lastRows; }
    SourceAnswer takeAnswer() { return std::exchange(m_answer, SourceAnswer()); }

    // The whole exchange of the phonebook search for one connection, on a worker thread:
    // the database opens within one second, the statement answers within the query time.
    // `log` is the check window's while it is shown.
    static SourceAnswer searchOnce(const DbsSettings& settings, const QString& text,
                                   SearchAbort& abort, const CheckLog& log = {});
    // Why a statement was given up at its deadline.
    static QString queryTimeout();
    static void appendTo(PhonebookHits& hits, const DbsSettings& settings,
                         const SourceAnswer& answer);

    // The most database files a local connection attaches.
    static constexpr int MaxFiles = 10;
    // How long the database may take to open, and the statement to answer.
    static constexpr int OpenTimeoutMs = 1000;
    static constexpr int QueryTimeoutMs = 10000;

private:
    void openLocal(const DbsSettings& settings);
    void openRemote(const DbsSettings& settings);

    CheckLog m_log;
    DbsLogInAsker m_askLogIn;
    SearchAbort* m_abort;
    DbConnection m_db{QStringLiteral("DbDbs")};
    QList<QSqlRecord> m_lastRows;
    SourceAnswer m_answer;
    QString m_lastError;
};

} // namespace qvn

#pragma once

#include "base/Error.h"

#include <QRecursiveMutex>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantMap>
#include <functional>

struct sqlite3;

namespace qvn {

// An error the engine reported; `code` is SQLite's primary result code (SQLITE_BUSY, ...), 0
// when the engine gave none (a server); `systemError` the errno of the file operation that
// failed, 0 when none did.
class EngineError : public Error {
public:
    EngineError(const QString& message, int code, int systemError = 0)
        : Error(message)
        , m_code(code)
        , m_systemError(systemError) {}
    int code() const { return m_code; }
    int systemError() const { return m_systemError; }

private:
    int m_code;
    int m_systemError;
};

// Where a database server is reached (the remote mode of external phonebooks).
struct ServerLogin {
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password;
    int connectTimeoutMs = 1000;
};

// One named database of the program: an SQLite file, the shared in-memory database "Memory" or
// a PostgreSQL database on a server. Every engine error arrives as qvn::Error with the engine's
// text (an EngineError from statements). Statements take values only through named
// parameters (":Name").
class DbConnection {
public:
    // `name` is the database's name ("DbQVN", ...); connection names are made unique per object.
    explicit DbConnection(const QString& name);
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    // Opens (creating when missing) the file; the folder must exist. WAL journal, case-sensitive
    // LIKE, the program's SQL functions, and "Memory" attached when `attachMemory`. A statement
    // waits up to `busyTimeoutMs` for another connection's lock (0: fails at once).
    void openFile(const QString& filePath, bool attachMemory = true, int busyTimeoutMs = 5000);
    // Opens the process-wide shared in-memory database itself.
    void openMemory();
    // Opens a PostgreSQL database; a server that does not answer within the timeout fails fast.
    void openServer(const ServerLogin& login);
    void close();

    bool isOpen() const;
    bool isSqlite() const;
    const QString& name() const { return dbName; }
    QString filePath() const;
    QSqlDatabase database() const;

    // Runs a text of one or more statements; each statement gets the parameters it names
    // (missing ones are NULL). Returns the number of rows changed by all statements.
    int exec(const QString& text, const QVariantMap& params = {});
    // Runs one SELECT and returns the active query positioned before the first row.
    QSqlQuery select(const QString& statement, const QVariantMap& params = {});
    // The first column of the first row, or an invalid QVariant without rows.
    QVariant scalar(const QString& statement, const QVariantMap& params = {});

    // SELECT ... INTO Memory\<table>: drops and re-creates the in-memory table from the rows.
    void selectIntoMemory(const QString& memoryTable, const QString& selectStatement,
                          const QVariantMap& params = {});

    // Writes of this connection wait for a step of a search index build of this process
    // (a few milliseconds) instead of failing on its lock; see SearchIndexBuilder.
    void waitForIndexBuilds() { writesWaitForBuilds = true; }
    // Held by a build step of this process while it writes.
    static QRecursiveMutex& indexBuildGate();

    // The SQLite handle of an open file or memory connection, else nullptr.
    ::sqlite3* sqliteHandle() const;

    // URI of the shared in-memory database.
    static QString memoryUri();

private:
    void openConnection(const QString& driver, const std::function<void(QSqlDatabase&)>& configure);
    void prepareSqlite(bool attachMemory);
    void keepNoJournal(const QString& schemaName);
    QSqlQuery run(const QString& statement, const QVariantMap& params);
    // The errno behind the last failed file operation of the engine (EROFS for a file opened
    // for reading only); 0 for a server.
    int systemError() const;

    QString dbName;
    QString connectionName;
    bool writesWaitForBuilds = false;
};

// An explicit transaction; rolled back unless committed. `exclusive` keeps other connections
// from writing while the structure of a table changes.
class DbTransaction {
public:
    explicit DbTransaction(DbConnection& db, bool exclusive = false);
    ~DbTransaction();
    void commit();

private:
    DbConnection& db;
    bool open = false;
};

// The engine's message of a failed query or connection.
QString engineErrorText(const class QSqlError& error);
// A value as the engine stores it: date-times as local-time text "yyyy-MM-dd HH:mm:ss.zzz",
// empty texts as NULL.
QVariant toDbValue(const QVariant& value);

} // namespace qvn

#include "data/DbConnection.h"

#include "base/Error.h"
#include "data/DataLog.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QSqlDriver>
#include <QSqlError>
#include <QTcpSocket>
#include <cerrno>
#include <optional>
#include <sqlite3.h>

namespace qvn {

namespace {

QAtomicInt connectionCounter;

// Waits for a TCP connection while the program keeps handling its events.
bool serverAnswers(const QString& host, int port, int timeoutMs) {
    QTcpSocket probe;
    probe.connectToHost(host, quint16(port));
    const QDeadlineTimer deadline(timeoutMs);
    while (probe.state() != QAbstractSocket::ConnectedState &&
           probe.state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        probe.waitForConnected(20);
    }
    return probe.state() == QAbstractSocket::ConnectedState;
}

// SQLite's primary result code of an error; the driver may hand over an extended one.
int engineCode(const QSqlError& error, bool sqlite) {
    return sqlite ? error.nativeErrorCode().toInt() & 0xff : 0;
}

} // namespace

QString engineErrorText(const QSqlError& error) {
    const QString db = error.databaseText().trimmed();
    const QString driver = error.driverText().trimmed();
    if (db.isEmpty())
        return driver;
    if (driver.isEmpty() || db.contains(driver))
        return db;
    return db + QStringLiteral(" (") + driver + u')';
}

QVariant toDbValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QString:
        return value.toString().isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : value;
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    default:
        return value;
    }
}

DbConnection::DbConnection(const QString& name)
    : dbName(name)
    , connectionName(
          QStringLiteral("%1#%2").arg(name).arg(connectionCounter.fetchAndAddRelaxed(1))) {}

DbConnection::~DbConnection() {
    close();
}

QString DbConnection::memoryUri() {
    return QStringLiteral("file:quorvin-memory?mode=memory&cache=shared");
}

void DbConnection::openConnection(const QString& driver,
                                  const std::function<void(QSqlDatabase&)>& configure) {
    close();
    QString failure;
    int code = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, connectionName);
        configure(db);
        if (!db.open()) {
            failure = engineErrorText(db.lastError());
            code = engineCode(db.lastError(), driver == u"QSQLITE");
        }
    }
    if (!failure.isNull()) {
        close();
        throw EngineError(failure, code);
    }
}

void DbConnection::openFile(const QString& filePath, bool attachMemory, int busyTimeoutMs) {
    openConnection(QStringLiteral("QSQLITE"), [&](QSqlDatabase& db) {
        db.setDatabaseName(filePath);
        // URI names on, so that ATTACH can reach the shared in-memory database
        db.setConnectOptions(
            QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    });
    prepareSqlite(attachMemory);
}

void DbConnection::openMemory() {
    openConnection(QStringLiteral("QSQLITE"), [&](QSqlDatabase& db) {
        db.setDatabaseName(memoryUri());
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    });
    prepareSqlite(false);
}

void DbConnection::prepareSqlite(bool attachMemory) {
    try {
        // Reading the catalog first: a file that is no database fails here, before any pragma
        // could write to it.
        scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        if (sqlite3* h = sqliteHandle(); !h || registerSqlFunctions(h) != SQLITE_OK)
            throw Error(QStringLiteral("SQL-Funktionen konnten nicht registriert werden"));
        exec(QStringLiteral("PRAGMA case_sensitive_like = ON"));
        if (!filePath().startsWith(QLatin1String("file:"))) {
            select(QStringLiteral("PRAGMA journal_mode = WAL"));
            // WAL with NORMAL sync keeps every committed row through a crash of the process.
            exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
            // Room for the pages a search over a large store reads (100,000 contacts and the
            // journal's partners: about 30 MiB), so a second search finds them in memory
            // instead of asking the file system for each page. Pages are only taken when read.
            exec(QStringLiteral("PRAGMA cache_size = -32768"));
        }
        if (attachMemory) {
            exec(QStringLiteral("ATTACH DATABASE %1 AS Memory").arg(quoteText(memoryUri())));
            keepNoJournal(QStringLiteral("Memory"));
        } else if (filePath() == memoryUri()) {
            keepNoJournal(QStringLiteral("main"));
        }
    } catch (...) {
        close();
        throw;
    }
}

// The memory database holds only tables made anew from other data (search hits, rows being
// imported), without constraints or indexes, and nothing written to it is ever rolled back.
// Without a rollback journal, dropping the last search's 150,000 hits frees their pages at
// once instead of copying each into the journal first (30 ms).
void DbConnection::keepNoJournal(const QString& schemaName) {
    select(QStringLiteral("PRAGMA %1.journal_mode = OFF").arg(schemaName));
}

void DbConnection::openServer(const ServerLogin& login) {
    if (!serverAnswers(login.host, login.port, login.connectTimeoutMs))
        throw Error(QStringLiteral("Keine Verbindung zum Datenbankserver %1:%2")
                        .arg(login.host)
                        .arg(login.port));
    openConnection(QStringLiteral("QPSQL"), [&](QSqlDatabase& db) {
        db.setHostName(login.host);
        db.setPort(login.port);
        db.setDatabaseName(login.database);
        db.setUserName(login.user);
        db.setPassword(login.password);
        db.setConnectOptions(QStringLiteral("connect_timeout=2"));
    });
}

void DbConnection::close() {
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

bool DbConnection::isOpen() const {
    return QSqlDatabase::contains(connectionName) &&
           QSqlDatabase::database(connectionName, false).isOpen();
}

bool DbConnection::isSqlite() const {
    return database().driverName() == u"QSQLITE";
}

QString DbConnection::filePath() const {
    return database().databaseName();
}

QSqlDatabase DbConnection::database() const {
    return QSqlDatabase::database(connectionName, false);
}

sqlite3* DbConnection::sqliteHandle() const {
    if (!isOpen())
        return nullptr;
    const QVariant handle = database().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.data());
}

int DbConnection::systemError() const {
    sqlite3* handle = sqliteHandle();
    if (!handle)
        return 0;
    // SQLite opens a file it cannot write for reading only; what fails next (the write, or the
    // shared-memory file of the log) is reported with a reason that no longer says why.
    if (sqlite3_db_readonly(handle, "main") == 1)
        return EROFS;
    return sqlite3_system_errno(handle);
}

QSqlQuery DbConnection::run(const QString& statement, const QVariantMap& params) {
    if (!isOpen())
        throw Error(QStringLiteral("Datenbank %1 ist nicht verbunden").arg(dbName));
    QSqlQuery q(database());
    q.setForwardOnly(true);
    const QStringList names = parameterNames(statement);
    // a server cannot prepare every statement (DDL): statements without values run directly
    const bool ok = names.isEmpty() ? q.exec(statement) : [&] {
        if (!q.prepare(statement))
            return false;
        for (const QString& p : names)
            q.bindValue(u':' + p, toDbValue(params.value(p)));
        return q.exec();
    }();
    if (!ok)
        throw EngineError(engineErrorText(q.lastError()), engineCode(q.lastError(), isSqlite()),
                          systemError());
    return q;
}

QRecursiveMutex& DbConnection::indexBuildGate() {
    static QRecursiveMutex gate;
    return gate;
}

int DbConnection::exec(const QString& text, const QVariantMap& params) {
    std::optional<QMutexLocker<QRecursiveMutex>> gate;
    if (writesWaitForBuilds)
        gate.emplace(&indexBuildGate());
    int changed = 0;
    for (const QString& statement : splitStatements(text)) {
        QSqlQuery q = run(statement, params);
        if (!q.isSelect())
            changed += std::max(0, q.numRowsAffected());
    }
    return changed;
}

QSqlQuery DbConnection::select(const QString& statement, const QVariantMap& params) {
    return run(statement, params);
}

QVariant DbConnection::scalar(const QString& statement, const QVariantMap& params) {
    QSqlQuery q = run(statement, params);
    return q.next() ? q.value(0) : QVariant();
}

void DbConnection::selectIntoMemory(const QString& memoryTable, const QString& selectStatement,
                                    const QVariantMap& params) {
    const QString target = QStringLiteral("Memory.") + quoteIdentifier(memoryTable);
    exec(QStringLiteral("DROP TABLE IF EXISTS ") + target);
    exec(QStringLiteral("CREATE TABLE %1 AS %2").arg(target, selectStatement), params);
}

DbTransaction::DbTransaction(DbConnection& db, bool exclusive)
    : db(db) {
    db.exec(exclusive ? QStringLiteral("BEGIN EXCLUSIVE") : QStringLiteral("BEGIN"));
    open = true;
}

DbTransaction::~DbTransaction() {
    if (!open)
        return;
    try {
        db.exec(QStringLiteral("ROLLBACK"));
    } catch (const Error& e) {
        // the connection is gone; nothing is left to undo
        qCDebug(lcData).noquote() << "rollback on" << db.filePath() << "failed:" << e.message();
    }
}

void DbTransaction::commit() {
    db.exec(QStringLiteral("COMMIT"));
    open = false;
}

} // namespace qvn

#include "phonebooks/extdb/DbsPhonebook.h"

#include "base/Error.h"
#include "data/SqlText.h"
#include "phonebooks/PhonebookHits.h"
#include "phonebooks/PhonebookLogging.h"
#include "phonebooks/extdb/ServerProbe.h"

#include <QDir>
#include <QSet>
#include <QSqlDriver>
#include <QSqlRecord>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/socket.h>

namespace qvn {

namespace {

// The driver's own wait for the log-in, which it never makes shorter than this.
constexpr int DriverTimeoutS = 2;

QString serverSilent(const DbsSettings& s, int seconds) {
    return QStringLiteral("Zeitüberschreitung: der Datenbankserver %1:%2 antwortet nicht "
                          "innerhalb von %3 s")
        .arg(s.host)
        .arg(s.port)
        .arg(seconds);
}

// How a statement running on `db` is ended from another thread: SQLite interrupts it; a server
// that went silent would be waited for without end, so the connection's socket is shut, which
// ends the driver's wait at once (the socket stays open until the connection is closed).
std::function<void()> wakeFor(DbConnection& db) {
    if (::sqlite3* handle = db.sqliteHandle())
        return [handle] {
            sqlite3_interrupt(handle);
        };
    const QVariant handle = db.database().driver()->handle();
    // the driver's PGconn*, named by its struct
    if (qstrcmp(handle.typeName(), "pg_conn*") != 0)
        return {};
    PGconn* connection = *static_cast<PGconn* const*>(handle.constData());
    const int socket = connection ? PQsocket(connection) : -1;
    if (socket < 0)
        return {};
    return [socket] {
        qCWarning(lcDbs) << "statement given up: the server's connection is shut";
        ::shutdown(socket, SHUT_RDWR);
    };
}

// Registers how the connection's running statement is ended on `abort` (none: nothing), and
// takes it back at the end of the scope.
class WakeWhileRunning {
public:
    WakeWhileRunning(SearchAbort* abort, DbConnection& db)
        : m_abort(abort) {
        if (std::function<void()> wake = m_abort ? wakeFor(db) : nullptr)
            m_abort->setWakeAction(std::move(wake));
    }
    ~WakeWhileRunning() {
        if (m_abort)
            m_abort->clearWakeAction();
    }
    WakeWhileRunning(const WakeWhileRunning&) = delete;
    WakeWhileRunning& operator=(const WakeWhileRunning&) = delete;

private:
    SearchAbort* m_abort;
};

// A log-in the server refused, as opposed to a server that is not there.
bool isLogInRefusal(const QString& reason) {
    // Only the message text tells the two cases apart. Server messages may be in English or
    // German, so words of both languages are tried.
    return reason.contains(QLatin1String("password"), Qt::CaseInsensitive) ||
           reason.contains(QLatin1String("Passwort"), Qt::CaseInsensitive) ||
           reason.contains(QLatin1String("authentication"), Qt::CaseInsensitive);
}

// The schema name a file is attached under: its base name, unless SQLite has that name
// ("main", "temp") or another file of the folder took it first; then a number is added.
QString attachName(const QString& baseName, QSet<QString>& taken) {
    QString name = baseName;
    for (int n = 2; taken.contains(name.toLower()); ++n)
        name = baseName + u'_' + QString::number(n);
    taken.insert(name.toLower());
    return name;
}

} // namespace

DbsPhonebook::DbsPhonebook(CheckLog log, DbsLogInAsker askLogIn, SearchAbort* abort)
    : m_log(std::move(log))
    , m_askLogIn(std::move(askLogIn))
    , m_abort(abort) {}

int DbsPhonebook::Connect(const DbsSettings& s) {
    Disconnect();
    m_lastError.clear();
    m_log.line(QStringLiteral(" Verbindungsaufbau Datenbankserver... "));
    m_log.line(QStringLiteral(" Connection: ") + s.connectionName);
    if (s.remote) {
        m_log.line(QStringLiteral(" Modus: Remote"));
        m_log.line(QStringLiteral(" Login-Infos:"));
        m_log.line(QStringLiteral(" Host: ") + s.host);
        m_log.line(QStringLiteral(" Port: ") + QString::number(s.port));
        m_log.line(QStringLiteral(" Username: ") + s.username);
        m_log.line(QStringLiteral(" Passwort: ") + CheckLog::masked(s.password));
    } else {
        m_log.line(QStringLiteral(" Modus: Local"));
        m_log.line(QStringLiteral(" Datenbankverzeichnis: ") + s.databaseFolder);
    }
    m_log.line(QStringLiteral(" PrivatDir (Temp-Ordner): ") + s.privateFolder +
               QStringLiteral(" (nicht benötigt: temporäre Daten im Arbeitsspeicher)"));
    try {
        if (s.remote)
            openRemote(s);
        else
            openLocal(s);
        m_log.line(QStringLiteral(" Session startup"));
        return 0;
    } catch (const Error& e) {
        // a server that fell silent once the connection was open, cut off at the deadline
        m_lastError = m_abort && m_abort->isAborted()
                          ? serverSilent(s, (OpenTimeoutMs + QueryTimeoutMs) / 1000)
                          : e.message();
        m_log.line(QStringLiteral(" Error: ") + m_lastError);
        m_db.close();
        return -1;
    }
}

void DbsPhonebook::openLocal(const DbsSettings& s) {
    const QDir folder(s.databaseFolder);
    if (s.databaseFolder.isEmpty() || !folder.exists())
        throw Error(
            QStringLiteral("Datenbankverzeichnis \"%1\" existiert nicht").arg(s.databaseFolder));
    const QFileInfoList files = folder.entryInfoList(
        {QStringLiteral("*.sqlite"), QStringLiteral("*.sqlite3"), QStringLiteral("*.db")},
        QDir::Files | QDir::Readable, QDir::Name);
    if (files.size() > MaxFiles)
        throw Error(QStringLiteral("Das Datenbankverzeichnis enthält %1 Datenbankdateien; "
                                   "höchstens %2 können verbunden werden")
                        .arg(files.size())
                        .arg(MaxFiles));
    // a private, empty main database to which the folder's files are attached; temporary
    // tables and sorts stay in memory (SQLite's temporary folder is one for the process)
    m_db.openFile(QStringLiteral("file:qvn-dbs-%1?mode=memory").arg(quintptr(this)), false);
    m_db.exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
    QSet<QString> taken{QStringLiteral("main"), QStringLiteral("temp")};
    for (const QFileInfo& file : files) {
        const QString name = attachName(file.completeBaseName(), taken);
        m_db.exec(QStringLiteral("ATTACH DATABASE :Datei AS ") + quoteIdentifier(name),
                  {{QStringLiteral("Datei"), file.absoluteFilePath()}});
        m_log.line(QStringLiteral(" Datenbank: ") + name);
    }
}

void DbsPhonebook::openRemote(const DbsSettings& s) {
    ServerLogin login;
    login.host = s.host;
    login.port = s.port;
    login.database = DbsSettings::remoteDatabaseName();
    login.user = s.username;
    login.password = s.password;
    login.connectTimeoutMs = OpenTimeoutMs;
    if (!postgresAnswers(s.host, s.port, OpenTimeoutMs)) {
        qCWarning(lcDbs) << "no answer from" << s.host << s.port << "within" << OpenTimeoutMs
                         << "ms";
        throw Error(serverSilent(s, OpenTimeoutMs / 1000));
    }
    try {
        m_db.openServer(login);
    } catch (const Error& e) {
        qCWarning(lcDbs) << "connecting to" << s.host << s.port << "failed:" << e.message();
        // a server that took the connection and then kept silent
        if (e.message().contains(QLatin1String("timeout expired")))
            throw Error(serverSilent(s, DriverTimeoutS));
        if (!isLogInRefusal(e.message()))
            throw;
        // The server asks for a log-in: the remote log-in dialog, once; a worker cannot show
        // it and hands the question back to the thread that started it.
        m_answer.logInRefused = true;
        if (!m_askLogIn)
            throw;
        const std::optional<DbsLogIn> answer = m_askLogIn();
        if (!answer)
            throw Error(QStringLiteral("Anmeldung verworfen!"));
        login.user = answer->user;
        login.password = answer->password;
        m_answer.logInRefused = false;
        m_db.openServer(login);
    }
    // the server ends a statement that runs too long; the statement's text is the user's own.
    // A deadline that passed while the user was asked for the log-in leaves the new session be.
    const WakeWhileRunning wake(m_abort && !m_abort->isAborted() ? m_abort : nullptr, m_db);
    m_db.exec(QStringLiteral("SET statement_timeout = %1").arg(QueryTimeoutMs));
}

int DbsPhonebook::Search(const DbsSettings& s, const QString& text) {
    if (!m_db.isOpen() && Connect(s) != 0)
        return -1;
    QVariantMap params;
    // the statement supplies any wildcards; the text is bound as it is
    if (s.sql.contains(QLatin1String(":SearchString")))
        params.insert(QStringLiteral("SearchString"), text);
    m_lastRows.clear();
    // the statement is interrupted from the thread that gives up on it
    const WakeWhileRunning wake(m_abort, m_db);
    QSqlQuery result = m_db.select(s.sql, params);
    // the rows are counted before they are logged
    QList<QSqlRecord> records;
    while (result.next()) {
        if (records.size() == sourcebounds::MaxHits) {
            m_answer.notes << sourcebounds::moreHitsNote(int(records.size()));
            break;
        }
        records.append(result.record());
    }
    m_log.line(QStringLiteral(" SearchResult: ") + QString::number(records.size()));
    if (m_log.isOn())
        m_lastRows = records;
    int cut = 0;
    for (const QSqlRecord& record : std::as_const(records)) {
        QMap<QString, QString> values;
        for (int c = 0; c < record.count(); ++c) {
            const QString value = record.value(c).toString();
            m_log.line(QStringLiteral(" Feld: ") + record.fieldName(c) + QStringLiteral(" Wert: ") +
                       value);
            const QString field = s.mapping.fieldFor(record.fieldName(c));
            if (!field.isEmpty())
                values.insert(field, value);
        }
        cut += sourcebounds::cutToFieldSizes(values);
        m_answer.hits.append(values);
    }
    if (cut > 0)
        m_answer.notes << sourcebounds::cutValuesNote(cut);
    return 0;
}

SourceAnswer DbsPhonebook::searchOnce(const DbsSettings& s, const QString& text, SearchAbort& abort,
                                      const CheckLog& log) {
    const DeadlineGuard guard(abort, QDeadlineTimer(OpenTimeoutMs + QueryTimeoutMs));
    DbsPhonebook dbs(log, {}, &abort);
    if (dbs.Connect(s) != 0) {
        SourceAnswer answer = dbs.takeAnswer();
        answer.failure = dbs.lastError();
        return answer;
    }
    try {
        dbs.Search(s, text);
    } catch (const Error& e) {
        dbs.m_answer.connected = true;
        dbs.m_answer.failure =
            abort.isAborted() ? queryTimeout() : QStringLiteral("SQL-Fehler: ") + e.message();
        qCWarning(lcDbs) << "search in" << s.connectionName << "failed:" << e.message();
    }
    dbs.Disconnect();
    return dbs.takeAnswer();
}

QString DbsPhonebook::queryTimeout() {
    return QStringLiteral("Zeitüberschreitung: die Abfrage wurde nicht innerhalb von %1 s "
                          "beantwortet")
        .arg(QueryTimeoutMs / 1000);
}

void DbsPhonebook::appendTo(PhonebookHits& hits, const DbsSettings& s, const SourceAnswer& answer) {
    for (const QMap<QString, QString>& values : answer.hits)
        hits.append(s.connectionName, values);
}

// Without an open connection nothing happens, so the log shows a shutdown only for a session that
// was open. The last rows and the last error remain readable afterwards.
void DbsPhonebook::Disconnect() {
    if (!m_db.isOpen())
        return;
    m_db.close();
    m_log.line(QStringLiteral(" Session shutdown"));
}

} // namespace qvn

/*
 * Runs a connection's SQL on an external database and turns the rows into phonebook hits.
 * Connect() opens either an in-memory SQLite database with the folder's files attached or a server
 * session, and converts errors into -1 and a stored message. Search() connects on demand and
 * leaves the connection open until Disconnect() or the next Connect(). Steps and values are
 * written to the check log along the way.
 */
#include "phonebooks/extdb/DbsPhonebook.h"

#include "base/Error.h"
#include "data/SqlText.h"
#include "phonebooks/PhonebookHits.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlRecord>
#include <QUrl>

namespace qvn {

namespace {

// A log-in the server refused, as opposed to a server that is not there.
bool isLogInRefusal(const QString& reason) {
    // Only the message text tells the two cases apart. Server messages may be in English or
    // German, so words of both languages are tried.
    return reason.contains(QLatin1String("password"), Qt::CaseInsensitive) ||
           reason.contains(QLatin1String("Passwort"), Qt::CaseInsensitive) ||
           reason.contains(QLatin1String("authentication"), Qt::CaseInsensitive);
}

} // namespace

// `hits` is kept as a reference and must outlive this object.
DbsPhonebook::DbsPhonebook(PhonebookHits& hits, CheckLog log, DbsLogInAsker askLogIn)
    : m_hits(hits)
    , m_log(std::move(log))
    , m_askLogIn(std::move(askLogIn)) {}

// An existing connection is dropped first. The settings are logged before the attempt, so they can
// be read in the log when it fails as well.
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
    m_log.line(QStringLiteral(" PrivatDir (Temp-Ordner): ") + s.privateFolder);
    try {
        if (s.remote)
            openRemote(s);
        else
            openLocal(s);
        m_log.line(QStringLiteral(" Session startup"));
        return 0;
    } catch (const Error& e) {
        m_lastError = e.message();
        m_log.line(QStringLiteral(" Error: ") + m_lastError);
        // An error while attaching leaves the main database open. Without closing it, Search()
        // would take the connection as ready and run on an incomplete set of files.
        m_db.close();
        return -1;
    }
}

void DbsPhonebook::openLocal(const DbsSettings& s) {
    const QDir folder(s.databaseFolder);
    // The empty path needs its own test because QDir takes it as the current directory, which
    // exists.
    if (s.databaseFolder.isEmpty() || !folder.exists())
        throw Error(
            QStringLiteral("Datenbankverzeichnis \"%1\" existiert nicht").arg(s.databaseFolder));
    const QFileInfoList files = folder.entryInfoList(
        {QStringLiteral("*.sqlite"), QStringLiteral("*.sqlite3"), QStringLiteral("*.db")},
        QDir::Files | QDir::Readable, QDir::Name);
    // Checked before anything is opened. SQLite itself attaches at most ten databases by default.
    if (files.size() > MaxFiles)
        throw Error(QStringLiteral("Das Datenbankverzeichnis enthält %1 Datenbankdateien; "
                                   "höchstens %2 können verbunden werden")
                        .arg(files.size())
                        .arg(MaxFiles));
    // a private, empty main database to which the folder's files are attached
    m_db.openFile(QStringLiteral("file:qvn-dbs-%1?mode=memory").arg(quintptr(this)), false);
    // kunden.sqlite is reached as kunden.table in the SQL. Quoting allows base names with blanks
    // or hyphens, but they must differ within the folder, since SQLite refuses to attach the same
    // name twice.
    for (const QFileInfo& file : files) {
        m_db.exec(QStringLiteral("ATTACH DATABASE :Datei AS ") +
                      quoteIdentifier(file.completeBaseName()),
                  {{QStringLiteral("Datei"), file.absoluteFilePath()}});
        m_log.line(QStringLiteral(" Datenbank: ") + file.completeBaseName());
    }
}

void DbsPhonebook::openRemote(const DbsSettings& s) {
    ServerLogin login;
    login.host = s.host;
    login.port = s.port;
    login.database = DbsSettings::remoteDatabaseName();
    login.user = s.username;
    login.password = s.password;
    login.connectTimeoutMs = 1000;
    try {
        m_db.openServer(login);
    } catch (const Error& e) {
        // The server asks for a log-in: the remote log-in dialog, once.
        if (!isLogInRefusal(e.message()) || !m_askLogIn)
            throw;
        // The answer serves this log-in only; the settings keep their user and password, and the
        // next Connect() starts from those again. Cancelling becomes an error of its own, and a
        // second refusal goes straight to Connect().
        const std::optional<DbsLogIn> answer = m_askLogIn();
        if (!answer)
            throw Error(QStringLiteral("Anmeldung verworfen!"));
        login.user = answer->user;
        login.password = answer->password;
        m_db.openServer(login);
    }
}

int DbsPhonebook::Search(const DbsSettings& s, const QString& text) {
    // An open connection is used without comparing it to the settings, so changed settings take
    // effect only after Connect() or Disconnect().
    if (!m_db.isOpen() && Connect(s) != 0)
        return -1;
    QVariantMap params;
    // the statement supplies any wildcards; the text is bound as it is
    if (s.sql.contains(QLatin1String(":SearchString")))
        params.insert(QStringLiteral("SearchString"), text);
    m_lastRows.clear();
    QSqlQuery result = m_db.select(s.sql, params);
    int rows = 0;
    while (result.next()) {
        ++rows;
        const QSqlRecord record = result.record();
        if (m_log.isOn())
            m_lastRows.append(record);
        QMap<QString, QString> values;
        for (int c = 0; c < record.count(); ++c) {
            const QString value = record.value(c).toString();
            m_log.line(QStringLiteral(" Feld: ") + record.fieldName(c) + QStringLiteral(" Wert: ") +
                       value);
            // A column without a mapping is logged but not stored. When two columns map to the
            // same field, the later one wins.
            const QString field = s.mapping.fieldFor(record.fieldName(c));
            if (!field.isEmpty())
                values.insert(field, value);
        }
        // Each row becomes a hit, even when none of its columns is mapped and `values` is empty.
        m_hits.append(s.connectionName, values);
        // Lets the interface react during a long search. Event handlers run here in the middle of
        // the loop, when only part of the hits has been added.
        QCoreApplication::processEvents();
    }
    m_log.line(QStringLiteral(" SearchResult: ") + QString::number(rows));
    return 0;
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

#pragma once

#include "data/DbConnection.h"
#include "phonebooks/CheckLog.h"
#include "phonebooks/extdb/DbsSettings.h"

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

// One external database used as a phonebook: Connect, Search and Disconnect of the settings
// form and the check window. Local mode opens the SQLite files of the connection's folder,
// each attached under its base name, so the connection's SQL names their tables directly;
// remote mode opens the database "quorvin" on a PostgreSQL server. Each result row becomes a
// hit in Memory.Phonebook with the connection's name as `Source`.
class DbsPhonebook {
public:
    DbsPhonebook(PhonebookHits& hits, CheckLog log = {}, DbsLogInAsker askLogIn = {});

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

    // The most database files a local connection attaches.
    static constexpr int MaxFiles = 10;

private:
    void openLocal(const DbsSettings& settings);
    void openRemote(const DbsSettings& settings);

    PhonebookHits& m_hits;
    CheckLog m_log;
    DbsLogInAsker m_askLogIn;
    DbConnection m_db{QStringLiteral("DbDbs")};
    QList<QSqlRecord> m_lastRows;
    QString m_lastError;
};

} // namespace qvn

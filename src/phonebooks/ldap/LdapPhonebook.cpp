/*
 * Runs one phonebook query against an LDAP server and turns the returned entries into phonebook
 * hits, logging each stage. Search connects if needed, fills in the filter and hands arriving
 * entries to takeEntry, then runs the optional SQL and disconnects. Errors of the connection
 * attempt become a return code and a stored message.
 */
#include "phonebooks/ldap/LdapPhonebook.h"

#include "base/Error.h"
#include "phonebooks/PhonebookHits.h"
#include "phonebooks/ldap/LdapFilter.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace qvn {

LdapPhonebook::LdapPhonebook(PhonebookHits& hits, CheckLog log)
    : m_hits(hits)
    , m_log(std::move(log)) {}

int LdapPhonebook::Connect(const LdapSettings& s) {
    m_lastError.clear();
    m_log.line(QStringLiteral(" Connection: ") + s.connectionName);
    m_log.line(QStringLiteral(" Login-Infos:"));
    m_log.line(QStringLiteral(" Host: ") + s.host);
    m_log.line(QStringLiteral(" Port: ") + QString::number(s.port));
    if (s.authMechanism == u"amSimple") {
        m_log.line(QStringLiteral(" Username: ") + s.username);
        m_log.line(QStringLiteral(" Passwort: ") + CheckLog::masked(s.password));
    }
    // Only Error becomes -1 with a message; any other exception passes on to the caller.
    try {
        m_client.connect(s, m_log);
        return 0;
    } catch (const Error& e) {
        m_lastError = e.message();
        m_log.line(QStringLiteral(" Error: ") + m_lastError);
        return -1;
    }
}

int LdapPhonebook::Search(const LdapSettings& s, const QString& text) {
    // An open connection is reused; otherwise Search connects by itself, and the reason for a
    // failure is then in m_lastError.
    if (!m_client.isConnected() && Connect(s) != 0)
        return -1;
    const QStringList& attributes = s.mapping.attributes();
    m_log.line(QStringLiteral(" LDAP->AttrCount: ") + QString::number(attributes.size()));
    for (qsizetype i = 0; i < attributes.size(); ++i)
        m_log.line(QStringLiteral(" LDAP->Attribut %1: %2").arg(i).arg(attributes.at(i)));
    m_lastFilter = ldapfilter::searchFilter(s.filter, text);
    QElapsedTimer started;
    started.start();
    m_found = 0;
    const LdapSearchOutcome outcome =
        m_client.search(s, m_lastFilter, [&](const LdapEntry& entry) { takeEntry(s, entry); });
    m_log.line(
        QStringLiteral(" SearchComplete: %1: %2").arg(outcome.code).arg(outcome.description));
    m_log.line(QStringLiteral(" Gefundene Einträge: ") + QString::number(m_found));
    m_log.line(QStringLiteral(" [Dauer: %1 ms]").arg(started.elapsed()));
    m_found = 0;
    // also after an error code: the post-processing works on what arrived
    postProcess(s);
    Disconnect();
    return 0;
}

// Runs once per entry while the search is still going on. All values are logged, but only the
// first value of a mapped attribute reaches the hit. If two attributes map to the same field, the
// later one replaces the earlier.
void LdapPhonebook::takeEntry(const LdapSettings& s, const LdapEntry& entry) {
    ++m_found;
    m_log.line(QStringLiteral(" SearchResult: %1: %2").arg(m_found).arg(entry.dn));
    QMap<QString, QString> values;
    for (const auto& [type, typeValues] : entry.attributes) {
        for (const QString& value : typeValues)
            m_log.line(QStringLiteral(" Attribut: ") + type + QStringLiteral(" Value: ") + value);
        const QString field = s.mapping.fieldFor(type);
        if (!field.isEmpty() && !typeValues.isEmpty())
            values.insert(field, typeValues.first());
    }
    m_hits.append(s.connectionName, values);
    // Lets the window repaint and react between entries.
    QCoreApplication::processEvents();
}

// Runs only when the SQL is switched on and not blank. It comes after the search because the SQL
// changes rows that takeEntry has already appended.
void LdapPhonebook::postProcess(const LdapSettings& s) {
    if (!s.sqlActive || s.sql.trimmed().isEmpty())
        return;
    m_log.line(QStringLiteral(" SQL wird ausgeführt ..."));
    const int changed = m_hits.runPostProcessing(s.sql);
    m_log.line(QStringLiteral(" Geänderte Einträge: ") + QString::number(changed));
}

// Does nothing without a connection, so calling it again adds no second line to the log.
void LdapPhonebook::Disconnect() {
    if (!m_client.isConnected())
        return;
    m_client.disconnect();
    m_log.line(QStringLiteral(" Disconnected: Verbindung beendet"));
    m_log.blank();
}

} // namespace qvn

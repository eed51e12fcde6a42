/*
 * Runs one exchange with a directory: connect, search, turn each entry into a hit, disconnect.
 * Connect and Search fill m_answer with hits, notes and a failure text, and takeAnswer hands it
 * over and leaves an empty one. A connection that does not come up gives -1, while a search that
 * ends badly still returns 0 and leaves its reason in the answer. appendTo is the separate last
 * step that passes the hits on and runs the connection's SQL over them.
 */
#include "phonebooks/ldap/LdapPhonebook.h"

#include "base/Error.h"
#include "phonebooks/PhonebookHits.h"
#include "phonebooks/PhonebookLogging.h"
#include "phonebooks/ldap/LdapFilter.h"

#include <QElapsedTimer>
#include <ldap.h>

namespace qvn {

namespace {

// A timeout of 0 or less counts as 1 second, as a timer of 0 would have expired at once. The
// product is made in 64 bits, so a large number of seconds does not overflow an int.
QDeadlineTimer exchangeDeadline(const LdapSettings& s) {
    return QDeadlineTimer(qint64(qMax(1, s.timeoutSeconds)) * 1000);
}

// The entries a search takes: the connection's limit, never more than the bound.
int entryLimit(const LdapSettings& s) {
    // A limit of 0 means that the connection sets none, which leaves MaxHits.
    return s.searchLimit > 0 ? qMin(s.searchLimit, sourcebounds::MaxHits) : sourcebounds::MaxHits;
}

} // namespace

// Members are initialized in the order of their declaration: m_ownAbort, then the reference
// m_abort, then m_client, which is given the address of whichever abort was chosen.
LdapPhonebook::LdapPhonebook(CheckLog log, SearchAbort* abort)
    : m_log(std::move(log))
    , m_abort(abort ? *abort : m_ownAbort)
    , m_client(&m_abort) {}

int LdapPhonebook::Connect(const LdapSettings& s) {
    m_lastError.clear();
    // An abort handed in belongs to the caller and may have been set already to end this very
    // call, so only the own one is reset.
    if (&m_abort == &m_ownAbort)
        m_ownAbort.reset();
    // When Search connects by itself it goes on with this deadline: with a timeout of 60 s and 10
    // s spent connecting, 50 s are left for the search.
    m_deadline = exchangeDeadline(s);
    m_timeoutSeconds = qMax(1, s.timeoutSeconds);
    m_log.line(QStringLiteral(" Connection: ") + s.connectionName);
    m_log.line(QStringLiteral(" Login-Infos:"));
    m_log.line(QStringLiteral(" Host: ") + s.host);
    m_log.line(QStringLiteral(" Port: ") + QString::number(s.port));
    if (s.authMechanism == u"amSimple") {
        m_log.line(QStringLiteral(" Username: ") + s.username);
        m_log.line(QStringLiteral(" Passwort: ") + CheckLog::masked(s.password));
    }
    try {
        const DeadlineGuard guard(m_abort, m_deadline);
        m_client.connect(s, m_log, m_deadline);
        return 0;
    } catch (const Error& e) {
        // Only an LdapError is asked for a code; any other error is logged with LDAP_LOCAL_ERROR.
        const auto* coded = dynamic_cast<const LdapError*>(&e);
        m_lastError = e.message();
        m_answer.failure = m_lastError;
        qCWarning(lcLdap) << "connecting to" << s.host << s.port << "failed:" << m_lastError;
        m_log.line(QStringLiteral(" Error: [%1] %2")
                       .arg(coded ? coded->code() : LDAP_LOCAL_ERROR)
                       .arg(m_lastError));
        return -1;
    }
}

int LdapPhonebook::Search(const LdapSettings& s, const QString& text) {
    // a connection made by hand before gets the whole timeout for its search
    if (isConnected()) {
        m_deadline = exchangeDeadline(s);
        m_timeoutSeconds = qMax(1, s.timeoutSeconds);
    } else if (Connect(s) != 0)
        return -1;
    const QStringList& attributes = s.mapping.attributes();
    m_log.line(QStringLiteral(" LDAP->AttrCount: ") + QString::number(attributes.size()));
    for (qsizetype i = 0; i < attributes.size(); ++i)
        m_log.line(QStringLiteral(" LDAP->Attribut %1: %2").arg(i).arg(attributes.at(i)));
    m_lastFilter = ldapfilter::searchFilter(s.filter, text);
    QElapsedTimer started;
    started.start();
    m_cut = 0;
    const int limit = entryLimit(s);
    const DeadlineGuard guard(m_abort, m_deadline);
    // The entry is stored before the count is compared, so with a limit of 50 the 50th entry is
    // kept and the callback returns false for it.
    const LdapSearchOutcome outcome =
        m_client.search(s, m_lastFilter, m_deadline, [&](const LdapEntry& entry) {
            return takeEntry(s, entry) && m_answer.hits.size() < limit;
        });
    m_log.line(
        QStringLiteral(" SearchComplete: %1: %2").arg(outcome.code).arg(outcome.description));
    m_log.line(QStringLiteral(" Gefundene Einträge: ") + QString::number(m_answer.hits.size()));
    m_log.line(QStringLiteral(" [Dauer: %1 ms]").arg(started.elapsed()));
    // Adds the notes that the loop below logs, so it has to run first.
    takeOutcome(outcome, limit);
    for (const QString& note : std::as_const(m_answer.notes))
        m_log.line(QStringLiteral(" Hinweis: ") + note);
    // The connection ends after a failed search too; the next Search makes a new one.
    Disconnect();
    return 0;
}

// Reaching a size or time limit is only a note, since the hits that came remain usable; other
// codes but success make a failure.
void LdapPhonebook::takeOutcome(const LdapSearchOutcome& outcome, int limit) {
    if (m_cut > 0)
        m_answer.notes << sourcebounds::cutValuesNote(m_cut);
    switch (outcome.code) {
    case LDAP_SUCCESS:
        return;
    case LDAP_SIZELIMIT_EXCEEDED:
        // If the server stops at 20 entries while the limit here is 50, the note names 20.
        m_answer.notes << sourcebounds::moreHitsNote(qMin(limit, int(m_answer.hits.size())));
        return;
    case LDAP_TIMELIMIT_EXCEEDED:
        m_answer.notes << QStringLiteral("die Suchzeit ist abgelaufen; nur die bis dahin "
                                         "gefundenen Einträge wurden übernommen");
        return;
    default:
        // what arrived before stays; the source is named as failed
        m_answer.connected = true;
        // An abort is reported as a timeout, whatever code the search ended with.
        m_answer.failure = outcome.code == LDAP_TIMEOUT || m_abort.isAborted()
                               ? QStringLiteral("Zeitüberschreitung: die Suche wurde nicht "
                                                "innerhalb von %1 s beantwortet")
                                     .arg(m_timeoutSeconds)
                               : outcome.description;
        qCWarning(lcLdap) << "search failed:" << outcome.code << m_answer.failure;
    }
}

bool LdapPhonebook::takeEntry(const LdapSettings& s, const LdapEntry& entry) {
    const int number = int(m_answer.hits.size()) + 1;
    m_log.line(QStringLiteral(" SearchResult: %1: %2").arg(number).arg(entry.dn));
    QMap<QString, QString> values;
    for (const auto& [type, typeValues] : entry.attributes) {
        for (const QString& value : typeValues)
            m_log.line(QStringLiteral(" Attribut: ") + type + QStringLiteral(" Value: ") +
                       value.left(200));
        const QString field = s.mapping.fieldFor(type);
        // Only the first value of an attribute is kept, though all are logged. If two attributes
        // are mapped to one field, the later one in the entry replaces the earlier.
        if (!field.isEmpty() && !typeValues.isEmpty())
            values.insert(field, typeValues.first());
    }
    // The sum over all entries becomes one note in takeOutcome.
    m_cut += sourcebounds::cutToFieldSizes(values);
    m_answer.hits.append(values);
    return true;
}

void LdapPhonebook::Disconnect() {
    if (!m_client.isConnected())
        return;
    m_client.disconnect();
    m_log.line(QStringLiteral(" Disconnected: Verbindung beendet"));
    m_log.blank();
}

SourceAnswer LdapPhonebook::searchOnce(const LdapSettings& s, const QString& text,
                                       SearchAbort& abort, const CheckLog& log) {
    LdapPhonebook ldap(log, &abort);
    // The return code is not needed here, because the answer carries the failure as well.
    ldap.Search(s, text);
    return ldap.takeAnswer();
}

void LdapPhonebook::appendTo(PhonebookHits& hits, const LdapSettings& s, const SourceAnswer& answer,
                             const CheckLog& log) {
    for (const QMap<QString, QString>& values : answer.hits)
        hits.append(s.connectionName, values);
    // A failure without `connected` means that no search took place, so there is nothing new for
    // the SQL to work on.
    const bool searched = answer.failure.isEmpty() || answer.connected;
    if (!searched || !s.sqlActive || s.sql.trimmed().isEmpty())
        return;
    log.line(QStringLiteral(" SQL wird ausgeführt ..."));
    const int changed = hits.runPostProcessing(s.sql);
    log.line(QStringLiteral(" Geänderte Einträge: ") + QString::number(changed));
}

} // namespace qvn

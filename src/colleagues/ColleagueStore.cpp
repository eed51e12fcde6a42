/*
 * Keeps colleagues in QVNTether and alarm events in AlarmLog, both through the shared
 * DbConnection. Pairing writes a colleague's current identifier under its identity text, and the
 * two lookups, by identifier and by text, run through one common select that fills a ColleagueRow.
 * Log rows go through a single insert whose constraint errors drive a retry at a slightly later
 * time. The batch form first picks a free start time and then uses the single-row form inside one
 * transaction.
 */
#include "colleagues/ColleagueStore.h"

#include "data/DbConnection.h"

#include <QSqlRecord>
#include <sqlite3.h>

namespace qvn {

namespace {
// Only the exact text "T" counts as set; NULL, "F" or a lower-case "t" read as false.
bool flag(const QSqlQuery& query, const char* field) {
    return query.value(QLatin1String(field)).toString() == QLatin1String("T");
}

// Highest millisecond offset tried for one log row: offsets 0 to 50, so at most 51 inserts before
// the error reaches the caller.
constexpr int MaxSameMomentRows = 50;
// How the engine keeps a moment (local time).
const QString DbMoment = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
} // namespace

bool ColleagueRow::mayReceiveAlarm(const QString& type) const {
    if (type == QLatin1String("Hilfe"))
        return hilfe;
    if (type == QLatin1String("Feuer"))
        return feuer;
    if (type == QLatin1String("Polizei"))
        return polizei;
    if (type == QLatin1String("Amok"))
        return amok;
    return false;
}

// Expects one blank after the comma and one on either side of the dash. "Abc, Def - 12" has its
// comma at 3 and its dash at 9: the name is the first 3 characters, vorname starts at 5 with
// length 9 - 3 - 3 = 3, and nebenstelle starts at 11, giving "12".
IdentityParts IdentityParts::of(const QString& text) {
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    IdentityParts parts;
    parts.name = comma < 0 ? text : text.left(comma);
    // Keeps the length passed to mid at 0 or more; with -1 it would return the whole rest of the
    // text.
    if (comma >= 0 && dash > comma + 2)
        parts.vorname = text.mid(comma + 2, dash - comma - 3);
    if (dash >= 0)
        parts.nebenstelle = text.mid(dash + 2);
    return parts;
}

ColleagueStore::ColleagueStore(DbConnection& db)
    : m_db(db) {}

// Tries the update first and inserts only when no row was changed. The update touches nothing but
// Identifier, so the rights of a known colleague survive a new pairing.
void ColleagueStore::StoreColleague(const QString& identifier, const QString& text) {
    if (text.isEmpty()) {
        m_db.exec(
            QStringLiteral("UPDATE QVNTether SET Identifier = '' WHERE Identifier = :Identifier"),
            {{QStringLiteral("Identifier"), identifier}});
        return;
    }
    const QVariantMap key{{QStringLiteral("ManagerText"), text},
                          {QStringLiteral("Identifier"), identifier}};
    if (m_db.exec(QStringLiteral("UPDATE QVNTether SET Identifier = :Identifier "
                                 "WHERE ManagerText = :ManagerText"),
                  key) > 0)
        return;
    const IdentityParts parts = IdentityParts::of(text);
    QVariantMap row = key;
    row.insert(QStringLiteral("Name"), parts.name);
    row.insert(QStringLiteral("Vorname"), parts.vorname);
    row.insert(QStringLiteral("Nebenstelle"), parts.nebenstelle);
    m_db.exec(QStringLiteral("INSERT INTO QVNTether (ManagerText, Name, Vorname, Nebenstelle, "
                             "Identifier) VALUES (:ManagerText, :Name, :Vorname, :Nebenstelle, "
                             ":Identifier)"),
              row);
}

// Empty both for an unknown colleague and for a known one without an identifier.
QString ColleagueStore::IdentifierOfColleague(const QString& text) {
    const std::optional<ColleagueRow> found = rowByText(text);
    return found ? found->identifier : QString();
}

// Writes NULL where StoreColleague clears with an empty text; row() turns both into an empty
// QString, so readers see no difference.
void ColleagueStore::ClearAllIdentifiers() {
    m_db.exec(
        QStringLiteral("UPDATE QVNTether SET Identifier = NULL WHERE Identifier IS NOT NULL"));
}

void ColleagueStore::ClearIdentifierOf(const QString& text) {
    m_db.exec(
        QStringLiteral("UPDATE QVNTether SET Identifier = NULL WHERE ManagerText = :ManagerText"),
        {{QStringLiteral("ManagerText"), text}});
}

// The empty check matters because cleared rows may hold '' as Identifier: an empty key would match
// one of them and return some colleague's rights.
std::optional<ColleagueRow> ColleagueStore::rowByIdentifier(const QString& identifier) {
    if (identifier.isEmpty())
        return std::nullopt;
    return row(QStringLiteral("Identifier = :Key"), {{QStringLiteral("Key"), identifier}});
}

std::optional<ColleagueRow> ColleagueStore::rowByText(const QString& text) {
    return row(QStringLiteral("ManagerText = :Key"), {{QStringLiteral("Key"), text}});
}

// The condition becomes part of the SQL text, so pass fixed text with placeholders and put values
// into params. The first two columns are read by position and must stay first in the select; the
// flags are read by name. If several rows match, the first one is used.
std::optional<ColleagueRow> ColleagueStore::row(const QString& where, const QVariantMap& params) {
    QSqlQuery query = m_db.select(
        QStringLiteral("SELECT ManagerText, Identifier, CallState, CallPopup, Hilfe, Feuer, "
                       "Polizei, Amok FROM QVNTether WHERE ") +
            where,
        params);
    if (!query.next())
        return std::nullopt;
    ColleagueRow found;
    found.managerText = query.value(0).toString();
    found.identifier = query.value(1).toString();
    found.callState = flag(query, "CallState");
    found.callPopup = flag(query, "CallPopup");
    found.hilfe = flag(query, "Hilfe");
    found.feuer = flag(query, "Feuer");
    found.polizei = flag(query, "Polizei");
    found.amok = flag(query, "Amok");
    return found;
}

QString ColleagueStore::alarmText(const QString& type) {
    return m_db
        .scalar(QStringLiteral("SELECT Alarmierungstext FROM QVNAlarme WHERE AlarmTyp = :Typ"),
                {{QStringLiteral("Typ"), type}})
        .toString();
}

void ColleagueStore::WriteAlarmLog(const QString& type, const QString& event, const QString& sender,
                                   const QString& recipient, const QString& direction,
                                   const QDateTime& when) {
    // The log's key is the moment with type and event: two rows of one millisecond (two
    // colleagues answering at once) move the later one on by a millisecond instead of losing it.
    for (int attempt = 0;; ++attempt) {
        try {
            insertAlarmLog(type, event, sender, recipient, direction, when.addMSecs(attempt));
            return;
        } catch (const EngineError& e) {
            // Any constraint error is retried one millisecond later; other errors, and a
            // constraint error at the last offset, go to the caller.
            if (e.code() != SQLITE_CONSTRAINT || attempt == MaxSameMomentRows)
                throw;
        }
    }
}

void ColleagueStore::WriteAlarmLogs(const QString& type, const QString& event,
                                    const QString& sender, const QStringList& recipients,
                                    const QString& direction, const QDateTime& when) {
    // One commit instead of one per row: an alarm to many colleagues stays short.
    DbTransaction transaction(m_db);
    // The rows start after any of the same moment, so that they need no second attempt.
    QDateTime first = when;
    // Looks only at rows of the same type and event, since those share the key. With no row at or
    // after the wanted time, max() gives NULL and the rows start at that time itself.
    const QVariant last =
        m_db.scalar(QStringLiteral("SELECT max(Zeitpunkt) FROM AlarmLog WHERE Typ = :Typ AND "
                                   "Event = :Event AND Zeitpunkt >= :Zeitpunkt"),
                    {{QStringLiteral("Typ"), type},
                     {QStringLiteral("Event"), event},
                     {QStringLiteral("Zeitpunkt"), when}});
    // With a wanted time of 10:00:00.000 and a last row at 10:00:00.004, three recipients get
    // .005, .006 and .007.
    if (!last.isNull())
        first = std::max(when, QDateTime::fromString(last.toString(), DbMoment).addMSecs(1));
    for (qsizetype i = 0; i < recipients.size(); ++i)
        WriteAlarmLog(type, event, sender, recipients[i], direction, first.addMSecs(i));
    // Reached only after the last insert has succeeded; an error on the way leaves the function
    // without a commit.
    transaction.commit();
}

// Makes one attempt and lets the engine's error through, because WriteAlarmLog decides on its code
// whether to try again.
void ColleagueStore::insertAlarmLog(const QString& type, const QString& event,
                                    const QString& sender, const QString& recipient,
                                    const QString& direction, const QDateTime& when) {
    m_db.exec(QStringLiteral("INSERT INTO AlarmLog (Zeitpunkt, Typ, Event, Absender, Ziel, "
                             "Richtung) VALUES (:Zeitpunkt, :Typ, :Event, :Absender, :Ziel, "
                             ":Richtung)"),
              {{QStringLiteral("Zeitpunkt"), when},
               {QStringLiteral("Typ"), type},
               {QStringLiteral("Event"), event},
               {QStringLiteral("Absender"), sender},
               {QStringLiteral("Ziel"), recipient},
               {QStringLiteral("Richtung"), direction}});
}

} // namespace qvn

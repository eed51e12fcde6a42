#include "data/PhonebookSearch.h"

#include "data/ContactSearchIndex.h"
#include "data/DbConnection.h"
#include "data/JournalSearchIndex.h"
#include "data/SqlText.h"
#include "data/TableStructure.h"

namespace qvn::phonebook {

namespace {

const QString Pattern = QStringLiteral("Muster");

// The text found anywhere, in upper case on both sides (umlauts included); "%" and "_" typed
// are characters to find.
QVariantMap containsParams(const QString& text) {
    return {{Pattern, u'%' + likeLiteral(text.toUpper()) + u'%'}};
}

// Narrows a condition by the search index that serves the text, when there is one (a database
// not yet prepared by this version has none).
QString narrowedBy(DbConnection& db, const QString& condition, const QString& indexTable,
                   QVariantMap& params, const QString& expression) {
    if (indexTable.isEmpty() || !structure::tableExists(db, indexTable))
        return condition;
    params.insert(QStringLiteral("Treffer"), expression);
    return QStringLiteral("rowid IN (SELECT rowid FROM %1 WHERE %1 MATCH :Treffer) AND (%2)")
        .arg(indexTable, condition);
}

} // namespace

void SearchKontakte(DbConnection& db, const QString& text) {
    QVariantMap params = containsParams(text);
    const QString condition = QStringLiteral(
        "UPPER(Name) LIKE :Muster ESCAPE '\\' OR UPPER(Vorname) LIKE :Muster ESCAPE '\\' "
        "OR Arbeit LIKE :Muster ESCAPE '\\' OR Mobil LIKE :Muster ESCAPE '\\' "
        "OR Privat LIKE :Muster ESCAPE '\\'");
    const contactsearch::Match match = contactsearch::match(text);
    db.selectIntoMemory(
        QStringLiteral("Phonebook"),
        QStringLiteral(
            "SELECT CAST(CASE WHEN Datenursprung = 'Manuell' OR coalesce(Datenursprung, '') = '' "
            "THEN 'Kontakte' ELSE substr(Datenursprung, 1, 20) END AS TEXT) AS Source, "
            "Anrede, Titel, Name, Vorname, Arbeit, Mobil, Privat FROM Kontakte WHERE %1 "
            "ORDER BY Source <> 'Kontakte', Source, Name, Vorname")
            .arg(narrowedBy(db, condition, match.table, params, match.expression)),
        params);
}

void SearchCallLog(DbConnection& db, const QString& text) {
    QVariantMap params = containsParams(text);
    // incoming numbers are matched like outgoing ones: the partner's number holds the text
    const QString condition = QStringLiteral(
        "UPPER(Name) LIKE :Muster ESCAPE '\\' OR "
        "(CASE WHEN Richtung = 'geh' THEN CalledID ELSE CallerID END) LIKE :Muster ESCAPE '\\'");
    const journalsearch::Match match = journalsearch::match(text);
    db.exec(QStringLiteral("INSERT INTO Memory.Phonebook (Name, Arbeit, Source) "
                           "SELECT DISTINCT Name, "
                           "CASE WHEN Richtung = 'geh' THEN CalledID ELSE CallerID END, "
                           "'CallLog' FROM CallLog WHERE %1")
                .arg(narrowedBy(db, condition, match.table, params, match.expression)),
            params);
}

PhonebookSourceFailures search(DbConnection& db, const QString& text,
                               PhonebookConnectors* connectors) {
    SearchKontakte(db, text);
    SearchCallLog(db, text);
    if (!connectors)
        return {};
    PhonebookSourceFailures failures = connectors->SearchLdapPhonebooks(text);
    failures += connectors->SearchDbsPhonebooks(text);
    return failures;
}

QList<Hit> hitsBySource(DbConnection& db) {
    QSqlQuery q = db.select(QStringLiteral(
        "SELECT Source, Name, Vorname, Arbeit, Mobil, Privat, Anrede, Titel FROM Memory.Phonebook "
        "ORDER BY min(rowid) OVER (PARTITION BY Source), rowid"));
    QList<Hit> hits;
    while (q.next()) {
        Hit h;
        QString* fields[] = {&h.source, &h.name,   &h.vorname, &h.arbeit,
                             &h.mobil,  &h.privat, &h.anrede,  &h.titel};
        for (int i = 0; i < 8; ++i)
            *fields[i] = q.value(i).toString();
        hits << h;
    }
    return hits;
}

} // namespace qvn::phonebook

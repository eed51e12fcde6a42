#include "data/PhonebookSearch.h"

#include "data/ContactSearchIndex.h"
#include "data/DbConnection.h"
#include "data/JournalPartners.h"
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
            .arg(journalsearch::narrowedBy(db, match, condition, params)),
        params);
}

void SearchCallLog(DbConnection& db, const QString& text) {
    QVariantMap params = containsParams(text);
    // each distinct pair of name and partner number once; incoming numbers are matched like
    // outgoing ones: the partner's number holds the text
    if (!structure::tableExists(db, journalpartners::table())) {
        // a journal not yet prepared by this version: every row is read
        const QString number = journalpartners::partnerNumber(QStringLiteral("CallLog"));
        db.exec(QStringLiteral("INSERT INTO Memory.Phonebook (Name, Arbeit, Source) "
                               "SELECT DISTINCT Name, %1, 'CallLog' FROM CallLog "
                               "WHERE UPPER(Name) LIKE :Muster ESCAPE '\\' OR "
                               "(%1) LIKE :Muster ESCAPE '\\'")
                    .arg(number),
                params);
        return;
    }
    const QString condition =
        QStringLiteral("UPPER(Name) LIKE :Muster ESCAPE '\\' OR Nummer LIKE :Muster ESCAPE '\\'");
    const journalsearch::Match match = journalpartners::match(text);
    db.exec(
        QStringLiteral("INSERT INTO Memory.Phonebook (Name, Arbeit, Source) "
                       "SELECT Name, Nummer, 'CallLog' FROM %1 WHERE %2")
            .arg(journalpartners::table(), journalsearch::narrowedBy(db, match, condition, params)),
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

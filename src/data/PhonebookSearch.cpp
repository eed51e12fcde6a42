#include "data/PhonebookSearch.h"

#include "data/ContactSearchIndex.h"
#include "data/DbConnection.h"
#include "data/GermanOrder.h"
#include "data/JournalPartners.h"
#include "data/Schema.h"
#include "data/SqliteDdl.h"
#include "data/TableStructure.h"

#include <algorithm>

namespace qvn::phonebook {

namespace {

const QString Text = QStringLiteral("Text");

// A text of ASCII characters other than letters is the same in upper case, and a name holds
// it exactly when the name in upper case does: case mappings change only letters.
bool sameInAnyCase(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() < 0x80 && !c.isLetter(); });
}

// Names or numbers hold :Text, the typed text in upper case: names in upper case as well
// (umlauts included), numbers as they are. instr() takes "%", "_" and "'" as characters.
// A text without letters is mostly part of a number: the numbers are tested first then, so a
// hit ends the tests sooner.
QString holdsText(const QString& text, const QStringList& names, const QStringList& numbers) {
    const bool noLetters = sameInAnyCase(text);
    const QString name =
        noLetters ? QStringLiteral("instr(%1, :Text)") : QStringLiteral("instr(UPPER(%1), :Text)");
    QStringList nameTerms;
    for (const QString& n : names)
        nameTerms << name.arg(n);
    QStringList numberTerms;
    for (const QString& n : numbers)
        numberTerms << QStringLiteral("instr(%1, :Text)").arg(n);
    return (noLetters ? numberTerms + nameTerms : nameTerms + numberTerms)
        .join(QStringLiteral(" OR "));
}

// Where the rows of an indexed table that hold `text` are read: through the search index when
// it names few rows, else along the index `order` (when there is one) with every row checked.
struct HitRows {
    QString from;
    QVariantMap params;
};

HitRows hitRows(DbConnection& db, const journalsearch::Match& match, const QString& table,
                const QString& order, const QString& text) {
    HitRows s{table, {{Text, text.toUpper()}}};
    const QString named = journalsearch::joinedNamedRows(db, match, s.params);
    if (!named.isEmpty())
        s.from = named; // the named rows, sorted afterwards
    else if (!order.isEmpty() && structure::hasIndex(db, table, order))
        s.from += QStringLiteral(" INDEXED BY ") + sqlite::physicalIndexName(table, order);
    return s;
}

} // namespace

void SearchKontakte(DbConnection& db, const QString& text) {
    const HitRows s = hitRows(db, contactsearch::match(text), QStringLiteral("Kontakte"),
                              QStringLiteral("Suchfolge"), text);
    // the order of the index Kontakte_Suchfolge
    db.selectIntoMemory(
        QStringLiteral("Phonebook"),
        QStringLiteral("SELECT %1 AS Source, Anrede, Titel, Name, Vorname, Arbeit, Mobil, Privat "
                       "FROM %2 WHERE %3 ORDER BY Source <> 'Kontakte', Source, Name, Vorname")
            .arg(schema::kontakteSourceSql(), s.from,
                 holdsText(text, {QStringLiteral("Name"), QStringLiteral("Vorname")},
                           {QStringLiteral("Arbeit"), QStringLiteral("Mobil"),
                            QStringLiteral("Privat")})),
        s.params);
}

void SearchCallLog(DbConnection& db, const QString& text) {
    // each distinct pair of name and partner number once; incoming numbers are matched like
    // outgoing ones: the partner's number holds the text
    if (!structure::tableExists(db, journalpartners::table())) {
        // a journal not yet prepared by this version: every row is read
        const QString number = journalpartners::partnerNumber(QStringLiteral("CallLog"));
        db.exec(QStringLiteral("INSERT INTO Memory.Phonebook (Name, Arbeit, Source) "
                               "SELECT DISTINCT Name, %1, 'CallLog' FROM CallLog WHERE %2")
                    .arg(number, holdsText(text, {QStringLiteral("Name")}, {u'(' + number + u')'})),
                {{Text, text.toUpper()}});
        return;
    }
    const HitRows s = hitRows(db, journalpartners::match(text), journalpartners::table(), {}, text);
    db.exec(QStringLiteral("INSERT INTO Memory.Phonebook (Name, Arbeit, Source) "
                           "SELECT Name, Nummer, 'CallLog' FROM %1 WHERE %2")
                .arg(s.from, holdsText(text, {QStringLiteral("Name")}, {QStringLiteral("Nummer")})),
            s.params);
}

void search(DbConnection& db, const QString& text, PhonebookConnectors* connectors,
            PhonebookSearchReport report) {
    // the table is made anew: late hits of a search still running must not reach it
    if (connectors)
        connectors->stopOutsideSearch();
    SearchKontakte(db, text);
    SearchCallLog(db, text);
    if (connectors)
        connectors->SearchOutsidePhonebooks(text, std::move(report));
    else if (report.finished)
        report.finished({});
}

QList<Hit> hitsBySource(DbConnection& db) {
    QSqlQuery q =
        db.select(QStringLiteral("SELECT Source, Name, Vorname, Arbeit, Mobil, Privat, Anrede, "
                                 "Titel FROM Memory.Phonebook "
                                 "ORDER BY min(rowid) OVER (PARTITION BY Source), %1, %2, rowid")
                      .arg(germanOrderSql(QStringLiteral("Name")),
                           germanOrderSql(QStringLiteral("Vorname"))));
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

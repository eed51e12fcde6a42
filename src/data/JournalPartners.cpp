/*
 * Keeps a table of counted name and number pairs in step with CallLog, through SQL text built
 * here. ensure() fills the table with a grouped count, then leaves it to three triggers: an insert
 * counts its pair in, a delete counts it out, an update that changes the pair does both. Fill,
 * triggers and unique index must agree on what one pair is, so they all compare with coalesce(...,
 * ''). ensure() comes before match() and compact(), which rely on the search indexes it sets up.
 */
#include "data/JournalPartners.h"

#include "data/DbConnection.h"

#include <QStringList>

namespace qvn::journalpartners {

namespace {

const QString Table = QStringLiteral("CallLogPartner");
const QString PairIndex = QStringLiteral("CallLogPartnerPaar");
const char* const TriggerEvents[] = {"Neu", "Weg", "Geaendert"};

QString triggerName(const char* event) {
    return Table + u'_' + QLatin1String(event);
}

QString indexedText(const QString& row) {
    return journalsearch::indexedFields(row, {QStringLiteral("Nummer")}, {QStringLiteral("Name")});
}

// Must stay below `Table`: objects in one source file are initialised in the order they are
// defined.
const journalsearch::TextIndexes Indexes{QStringLiteral("CallLogPartnerSuche"),
                                         QStringLiteral("CallLogPartnerSucheKurz"), Table,
                                         indexedText};

// The pair of the journal row `row`, as the unique index compares it.
QString samePair(const QString& row) {
    return QStringLiteral("coalesce(Nummer, '') = coalesce(%1, '') AND "
                          "coalesce(Name, '') = coalesce(%2.Name, '')")
        .arg(partnerNumber(row), row);
}

// No conflict clause: a writer's own (INSERT OR REPLACE INTO CallLog) would take its place.
QString countIn(const QString& row) {
    // A new pair is first added with 0, then the update raises it like any other: a new pair ends
    // at 1, one at 4 ends at 5.
    return QStringLiteral("INSERT INTO %1 (Name, Nummer, Anzahl) SELECT %2.Name, %3, 0 WHERE NOT "
                          "EXISTS (SELECT 1 FROM %1 WHERE %4); "
                          "UPDATE %1 SET Anzahl = Anzahl + 1 WHERE %4")
        .arg(Table, row, partnerNumber(row), samePair(row));
}

// When a pair's last row goes, its count drops from 1 to 0 and the pair is deleted.
QString countOut(const QString& row) {
    return QStringLiteral("UPDATE %1 SET Anzahl = Anzahl - 1 WHERE %2; "
                          "DELETE FROM %1 WHERE Anzahl <= 0 AND %2")
        .arg(Table, samePair(row));
}

bool complete(DbConnection& db) {
    QVariantMap names{{QStringLiteral("Tabelle"), Table}, {QStringLiteral("Index"), PairIndex}};
    for (const char* event : TriggerEvents)
        names.insert(QLatin1String(event), triggerName(event));
    // Five is the table, its index and the three triggers. With one of them gone the table is
    // rebuilt, since changes to CallLog may have gone uncounted.
    return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN "
                                    "(:Tabelle, :Index, :Neu, :Weg, :Geaendert)"),
                     names)
               .toInt() == 5;
}

} // namespace

QString table() {
    return Table;
}

QString partnerNumber(const QString& row) {
    return QStringLiteral("CASE WHEN %1.Richtung = 'geh' THEN %1.CalledID ELSE %1.CallerID END")
        .arg(row);
}

void ensure(DbConnection& db) {
    if (!complete(db)) {
        // Dropping the table would not remove the triggers, which belong to CallLog, and a
        // leftover one would make its CREATE TRIGGER fail.
        QStringList statements;
        for (const char* event : TriggerEvents)
            statements << QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(triggerName(event));
        const QString journal = QStringLiteral("CallLog");
        // GROUP BY uses the same expressions as the unique index: grouping the bare columns would
        // give a NULL name and an empty one a row each, and the second would violate the index.
        // The fill runs before the triggers exist.
        statements << QStringLiteral("DROP TABLE IF EXISTS %1").arg(Table)
                   << QStringLiteral(
                          "CREATE TABLE %1 (Name TEXT, Nummer TEXT, Anzahl INTEGER NOT NULL)")
                          .arg(Table)
                   << QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (coalesce(Nummer, ''), "
                                     "coalesce(Name, ''))")
                          .arg(PairIndex, Table)
                   << QStringLiteral(
                          "INSERT INTO %1 (Name, Nummer, Anzahl) SELECT Name, %2, count(*) "
                          "FROM CallLog GROUP BY coalesce(%2, ''), coalesce(Name, '')")
                          .arg(Table, partnerNumber(journal))
                   << QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON CallLog BEGIN %2; END")
                          .arg(triggerName("Neu"), countIn(QStringLiteral("NEW")))
                   << QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON CallLog BEGIN %2; END")
                          .arg(triggerName("Weg"), countOut(QStringLiteral("OLD")))
                   // most updates (duration, connect time, note) leave the pair alone
                   << QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE ON CallLog WHEN "
                                     "coalesce(OLD.Name, '') IS NOT coalesce(NEW.Name, '') OR "
                                     "coalesce(%2, '') IS NOT coalesce(%3, '') BEGIN %4; %5; END")
                          .arg(triggerName("Geaendert"), partnerNumber(QStringLiteral("OLD")),
                               partnerNumber(QStringLiteral("NEW")),
                               countOut(QStringLiteral("OLD")), countIn(QStringLiteral("NEW")));
        // A failing statement leaves by exception and rolls everything back, so complete() meets
        // no half-built table. SQLite refuses a nested BEGIN, so the caller must hold no
        // transaction here.
        DbTransaction tx(db);
        // one statement at a time: the trigger bodies hold semicolons of their own
        for (const QString& sql : statements)
            db.exec(sql);
        tx.commit();
    }
    // a new table lost the indexes' triggers with the old one: they are made again
    journalsearch::ensureIndexes(db, Indexes);
}

journalsearch::Match match(const QString& typed) {
    return journalsearch::matchIn(Indexes, typed);
}

void compact(DbConnection& db) {
    journalsearch::compactIndexes(db, Indexes);
}

} // namespace qvn::journalpartners

#include "data/JournalSearchIndex.h"

#include "data/DbConnection.h"
#include "data/TableStructure.h"

#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <limits>

namespace qvn::journalsearch {

namespace {

const QString Trigrams = QStringLiteral("CallLogSuche");
const QString Pairs = QStringLiteral("CallLogSucheKurz");

// Upper case maps "ß" to "SS" and "ı" to "I", so the list's condition finds "Strasse" in
// "Straße"; the indexes' case folding keeps them apart. Both the indexed name and the typed
// text are therefore written with "ss" and "i".
QString foldedLikeUpperCase(QString text) {
    return text.replace(u'ß', QLatin1String("ss"))
        .replace(QChar(0x1E9E), QLatin1String("SS"))
        .replace(QChar(0x0131), u'i');
}

// The indexed text of a journal row (`row` is NEW, OLD or the table): both numbers and the
// name, each on a line of its own so no trigram or pair spans two fields.
QString indexedText(const QString& row) {
    return indexedFields(row, {QStringLiteral("CallerID"), QStringLiteral("CalledID")},
                         {QStringLiteral("Name")});
}

// Every character of the text `s` and the pair it starts, one per line. The positions come
// from json_each over an array of length(s) zeros: SQLite has no series of its own, and a
// recursive query is not allowed in a trigger.
const QString PairsOfText = QStringLiteral(
    "(SELECT group_concat(substr(s, key + 1, 1) || char(10) || substr(s, key + 1, 2), char(10)) "
    "FROM json_each('[' || rtrim(replace(hex(zeroblob(length(s))), '00', '0,'), ',') || ']'))");

// One index: its table, the statement that makes it, and what it takes of a row's indexed
// text `s`.
struct IndexDef {
    QString table;
    QString source;                  // the indexed table
    QString (*text)(const QString&); // the indexed text of a row of it
    QString create;
    QString tokens;
    // keeps no copy of the text: a row is removed by handing its text back
    bool contentless = false;
    // filled by buildStep() on a worker, not when made (see the triggers' conditions)
    bool deferred = false;
};

// The rows of the indexes filled by buildStep(): each index's rowids up to Grenze that were
// there when it was made, of which those up to Erledigt are indexed. A row until then waits
// for the build, and the triggers leave it alone (the build reads its current text later).
const QString Building = QStringLiteral("SuchindexAufbau");

// True for the triggers when `row` (NEW or OLD) is not left to the build of `index`.
QString notLeftToBuild(const IndexDef& index, const QString& row) {
    return QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 WHERE Tabelle = '%2' AND "
                          "%3.rowid > Erledigt AND %3.rowid <= Grenze)")
        .arg(Building, index.table, row);
}

// The WHEN clause of a trigger of `index` for the rows `rows`, with the extra `condition`.
QString whenClause(const IndexDef& index, const QStringList& rows, const QString& condition) {
    QStringList parts;
    if (!condition.isEmpty())
        parts << QStringLiteral("(%1)").arg(condition);
    if (index.deferred)
        for (const QString& row : rows)
            parts << notLeftToBuild(index, row);
    return parts.isEmpty() ? QString()
                           : QStringLiteral("WHEN ") + parts.join(QStringLiteral(" AND ")) + u' ';
}

IndexDef trigramIndex(const TextIndexes& indexes) {
    return {indexes.trigrams, indexes.source, indexes.textOfRow,
            QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(Text, tokenize = 'trigram')"),
            QStringLiteral("s")};
}

// The pairs need no positions and no stored text (detail=none, contentless). Every character
// except controls and unassigned code points is part of a token, so "," or "+" is found as well
// as a letter; lines separate the tokens.
IndexDef pairIndex(const TextIndexes& indexes) {
    return {indexes.shorts,
            indexes.source,
            indexes.textOfRow,
            QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(Text, tokenize = \"unicode61 "
                           "remove_diacritics 0 categories 'L* N* Co M* P* S* Z*'\", "
                           "detail = none, content = '')"),
            PairsOfText,
            true};
}

const TextIndexes Journal{Trigrams, Pairs, QStringLiteral("CallLog"), indexedText};

// The journal's indexes, filled on a worker: on a million rows that takes a minute.
QList<IndexDef> journalIndexes() {
    IndexDef trigrams = trigramIndex(Journal);
    IndexDef pairs = pairIndex(Journal);
    trigrams.deferred = pairs.deferred = true;
    return {trigrams, pairs};
}

// The rowid and indexed text `s` of `row`: NEW or OLD in a trigger, or every row of the
// indexed table.
QString rowText(const IndexDef& index, const QString& row) {
    return QStringLiteral("SELECT %1.rowid AS rowid, %2 AS s%3")
        .arg(row, index.text(row),
             row == index.source ? QStringLiteral(" FROM ") + index.source : QString());
}

QString addRow(const IndexDef& index, const QString& row) {
    return QStringLiteral("INSERT INTO %1 (rowid, Text) SELECT rowid, %2 FROM (%3)")
        .arg(index.table, index.tokens, rowText(index, row));
}

// Indexes the source rows with a rowid in (:Von, :Bis].
QString addRows(const IndexDef& index) {
    return addRow(index, index.source) + QStringLiteral(" WHERE rowid > :Von AND rowid <= :Bis");
}

QString removeOldRow(const IndexDef& index) {
    if (!index.contentless)
        return QStringLiteral("DELETE FROM %1 WHERE rowid = OLD.rowid").arg(index.table);
    return QStringLiteral("INSERT INTO %1 (%1, rowid, Text) SELECT 'delete', rowid, %2 FROM (%3)")
        .arg(index.table, index.tokens, rowText(index, QStringLiteral("OLD")));
}

QString triggerName(const IndexDef& index, const char* event) {
    return index.table + u'_' + QLatin1String(event);
}

const char* const TriggerEvents[] = {"Neu", "Weg", "Geaendert"};

QString insertTrigger(const IndexDef& index) {
    return QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 %3BEGIN %4; END")
        .arg(triggerName(index, "Neu"), index.source,
             whenClause(index, {QStringLiteral("NEW")}, QString()),
             addRow(index, QStringLiteral("NEW")));
}

// The table and its triggers are there, and they index the text this version indexes.
bool current(DbConnection& db, const IndexDef& index) {
    QVariantMap names{{QStringLiteral("Tabelle"), index.table}};
    for (const char* event : TriggerEvents)
        names.insert(QLatin1String(event), triggerName(index, event));
    names.insert(QStringLiteral("Text"), insertTrigger(index));
    const QVariant present = db.scalar(
        QStringLiteral("SELECT count(*) = 4 AND sum(name = :Neu AND sql = :Text) = 1 "
                       "FROM sqlite_master WHERE name IN (:Tabelle, :Neu, :Weg, :Geaendert)"),
        names);
    return present.toBool();
}

void ensureIndex(DbConnection& db, const IndexDef& index) {
    if (current(db, index))
        return;
    QStringList statements;
    for (const char* event : TriggerEvents)
        statements << QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(triggerName(index, event));
    const QString add = addRow(index, QStringLiteral("NEW"));
    const QString remove = removeOldRow(index);
    statements << QStringLiteral("DROP TABLE IF EXISTS %1").arg(index.table)
               << index.create.arg(index.table);
    if (index.deferred)
        statements << QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (Tabelle TEXT PRIMARY KEY, "
                                     "Erledigt INTEGER NOT NULL, Grenze INTEGER NOT NULL)")
                          .arg(Building)
                   // an empty journal has nothing to build
                   << QStringLiteral("INSERT OR REPLACE INTO %1 (Tabelle, Erledigt, Grenze) "
                                     "SELECT '%2', 0, Bis FROM (SELECT max(rowid) AS Bis FROM %3) "
                                     "WHERE Bis IS NOT NULL")
                          .arg(Building, index.table, index.source);
    else
        statements << addRow(index, index.source);
    const QString old = QStringLiteral("OLD");
    const QString changed = QStringLiteral("OLD.rowid IS NOT NEW.rowid OR %1 IS NOT %2")
                                .arg(index.text(old), index.text(QStringLiteral("NEW")));
    statements << insertTrigger(index)
               << QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 %3BEGIN %4; END")
                      .arg(triggerName(index, "Weg"), index.source,
                           whenClause(index, {old}, QString()), remove)
               // most updates (duration, connect time) leave the indexed text alone
               << QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE ON %2 %3BEGIN %4; %5; END")
                      .arg(triggerName(index, "Geaendert"), index.source,
                           whenClause(index, {old, QStringLiteral("NEW")}, changed), remove, add);
    DbTransaction tx(db);
    // one statement at a time: the trigger bodies hold semicolons of their own
    for (const QString& sql : statements)
        db.exec(sql);
    tx.commit();
}

// Characters the pair index leaves out of its tokens.
bool pairIndexHolds(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_NotAssigned:
        return false;
    default:
        return true;
    }
}

QString phrase(const QString& text) {
    return u'"' + QString(text).replace(u'"', QLatin1String("\"\"")) + u'"';
}

} // namespace

QString indexedFields(const QString& row, const QStringList& numbers, const QStringList& names,
                      bool markStarts) {
    QStringList parts;
    for (const QString& f : numbers)
        parts << QStringLiteral("coalesce(%1.%2, '')").arg(row, f);
    for (const QString& f : names)
        parts << QStringLiteral("replace(replace(replace(coalesce(%1.%2, ''), 'ß', 'ss'), "
                                "'ẞ', 'SS'), 'ı', 'i')")
                     .arg(row, f);
    if (markStarts) {
        for (QString& part : parts)
            part = QStringLiteral("char(%1) || ").arg(FieldStart.unicode()) + part;
    }
    return parts.join(QStringLiteral(" || char(10) || "));
}

Match beginningIn(const TextIndexes& indexes, const QString& typed) {
    return typed.isEmpty() ? Match() : matchIn(indexes, FieldStart + typed);
}

QString trigramTable() {
    return Trigrams;
}

QString shortTable() {
    return Pairs;
}

void ensureIndexes(DbConnection& db, const TextIndexes& indexes) {
    ensureIndex(db, trigramIndex(indexes));
    ensureIndex(db, pairIndex(indexes));
}

void compactIndexes(DbConnection& db, const TextIndexes& indexes) {
    for (const QString& table : {indexes.trigrams, indexes.shorts}) {
        if (structure::tableExists(db, table))
            db.exec(QStringLiteral("INSERT INTO %1 (%1) VALUES ('optimize')").arg(table));
    }
}

void ensure(DbConnection& db) {
    for (const IndexDef& index : journalIndexes())
        ensureIndex(db, index);
}

bool ready(DbConnection& db, const QString& table) {
    if (!structure::tableExists(db, table))
        return false;
    return !structure::tableExists(db, Building) ||
           !db.scalar(
                  QStringLiteral("SELECT count(*) FROM %1 WHERE Tabelle = :Tabelle").arg(Building),
                  {{QStringLiteral("Tabelle"), table}})
                .toBool();
}

BuildState buildState(DbConnection& db) {
    if (!structure::tableExists(db, Building))
        return {};
    QSqlQuery q = db.select(
        QStringLiteral("SELECT count(*), coalesce(sum(Erledigt), 0), coalesce(sum(Grenze), 0) "
                       "FROM %1")
            .arg(Building));
    q.next();
    return {q.value(0).toInt() > 0, q.value(1).toLongLong(), q.value(2).toLongLong()};
}

BuildState buildStep(DbConnection& db, qint64 rows) {
    DbTransaction tx(db, true);
    QSqlQuery next =
        db.select(QStringLiteral("SELECT Tabelle, Erledigt, Grenze FROM %1 WHERE Erledigt < Grenze "
                                 "ORDER BY Tabelle LIMIT 1")
                      .arg(Building));
    if (next.next()) {
        const QString table = next.value(0).toString();
        const qint64 from = next.value(1).toLongLong();
        const qint64 to = std::min(next.value(2).toLongLong(), from + rows);
        next.finish();
        for (const IndexDef& index : journalIndexes())
            if (index.table == table)
                db.exec(addRows(index),
                        {{QStringLiteral("Von"), from}, {QStringLiteral("Bis"), to}});
        db.exec(
            QStringLiteral("UPDATE %1 SET Erledigt = :Bis WHERE Tabelle = :Tabelle").arg(Building),
            {{QStringLiteral("Bis"), to}, {QStringLiteral("Tabelle"), table}});
    } else {
        next.finish();
        // every index is complete: the searches may use them
        db.exec(QStringLiteral("DELETE FROM %1").arg(Building));
    }
    const BuildState state = buildState(db);
    tx.commit();
    return state;
}

Match matchIn(const TextIndexes& indexes, const QString& typed) {
    const QString folded = foldedLikeUpperCase(typed);
    const QList<uint> characters = folded.toUcs4();
    if (characters.isEmpty())
        return {};
    // one phrase: the trigrams of the text in a row, in any letter case
    if (characters.size() >= 3)
        return {indexes.trigrams, phrase(folded), indexes.source};
    if (!std::all_of(characters.cbegin(), characters.cend(), pairIndexHolds))
        return {};
    // one token: the character or pair itself, in any letter case
    return {indexes.shorts, phrase(folded), indexes.source};
}

Match match(const QString& typed) {
    return matchIn(Journal, typed);
}

namespace {

struct Probe {
    qint64 found = 0;
    qint64 last = 0;
};

// How many of the rows with a rowid in (from, to] the index of `match` names, counted up to
// `limit`, and the last of them.
Probe probe(DbConnection& db, const Match& match, qint64 from, qint64 to, qint64 limit) {
    QSqlQuery q = db.select(
        QStringLiteral("SELECT count(*), max(rowid) FROM (SELECT rowid FROM %1 WHERE %1 MATCH "
                       ":Treffer AND rowid > :Von AND rowid <= :Bis LIMIT :Grenze)")
            .arg(match.table),
        {{QStringLiteral("Treffer"), match.expression},
         {QStringLiteral("Von"), from},
         {QStringLiteral("Bis"), to},
         {QStringLiteral("Grenze"), limit}});
    q.next();
    return {q.value(0).toLongLong(), q.value(1).toLongLong()};
}

} // namespace

bool namesFewerThan(DbConnection& db, const Match& match, qint64 limit) {
    if (!ready(db, match.table))
        return false;
    return probe(db, match, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(),
                 limit)
               .found < limit;
}

namespace {

// The number of rows the index of `match` names among the rowids 1 to `rows`. Few are
// counted; more are judged in each eighth of the rowids from how far apart the first
// ProbeRows it names there lie. Counting every named row instead costs a fifth of then reading
// them (100,000 contacts and 50,000 partners: 20 ms); the probes cost about 1 ms, as long as
// no removed rows lie ahead of the first hit (see compactIndexes()).
double estimatedNamed(DbConnection& db, const Match& match, qint64 rows) {
    constexpr qint64 ProbeRows = 256;
    constexpr int Parts = 8;
    const Probe all = probe(db, match, 0, rows, Parts * ProbeRows);
    if (all.found < Parts * ProbeRows)
        return double(all.found);
    double named = 0;
    for (int i = 0; i < Parts; ++i) {
        const qint64 from = rows * i / Parts;
        const qint64 to = rows * (i + 1) / Parts;
        const Probe p = probe(db, match, from, to, ProbeRows);
        named += p.found < ProbeRows ? double(p.found)
                                     : double(p.found) * double(to - from) / double(p.last - from);
    }
    return named;
}

// Whether the index of `match` is there and names fewer than half the rows of its table; if
// so, its expression is bound as :Treffer in `params`.
bool narrows(DbConnection& db, const Match& match, QVariantMap& params) {
    if (match.isNull() || !ready(db, match.table))
        return false;
    // the largest rowid stands for the number of rows; reading it takes no scan
    const qint64 rows =
        db.scalar(QStringLiteral("SELECT coalesce(max(rowid), 0) FROM %1").arg(match.source))
            .toLongLong();
    if (estimatedNamed(db, match, rows) >= double(rows) / 2)
        return false;
    params.insert(QStringLiteral("Treffer"), match.expression);
    return true;
}

} // namespace

QString joinedNamedRows(DbConnection& db, const Match& match, QVariantMap& params) {
    if (!narrows(db, match, params))
        return {};
    return QStringLiteral("%1 JOIN %2 NOT INDEXED ON %2.rowid = %1.rowid AND %1 MATCH :Treffer")
        .arg(match.table, match.source);
}

std::optional<QString> narrowedBy(DbConnection& db, const Match& match, const QString& condition,
                                  QVariantMap& params) {
    if (!narrows(db, match, params))
        return std::nullopt;
    return QStringLiteral("rowid IN (SELECT rowid FROM %1 WHERE %1 MATCH :Treffer) AND (%2)")
        .arg(match.table, condition);
}

} // namespace qvn::journalsearch

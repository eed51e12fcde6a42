/*
 * Builds and runs the SELECT statements that read the call list from CallLog. plan() decides
 * whether the search index names the candidate rows, and the Selection it returns is what the
 * other reads work on. They take their conditions and bound values from where(), so windows,
 * totals and positions agree on which rows belong to the list. Rows come newest first, and a
 * RowKey marks a place in that order.
 */
#include "callwindow/calllist/CallListQueries.h"

#include "data/DbConnection.h"
#include "data/JournalSearchIndex.h"

#include <QSqlQuery>
#include <QStringList>

namespace qvn::calllistsql {

namespace {

// rowid makes the order unique. Calls with an equal Zeitpunkt would otherwise have no fixed
// sequence, and a window continued after a key could repeat or miss rows. The key comparison in
// where() relies on the same two columns.
const QString Order = QStringLiteral("ORDER BY Zeitpunkt DESC, rowid DESC");

// WHERE clause and its values for the filter, the range and an optional key bound
// (`keyOperator` "<" for rows after the key, "<=" for the key and the rows after it, ">" for
// rows before it, "=" for the row).
struct Where {
    QString text;
    QVariantMap params;
};

Where where(const Selection& selection, const Range& range, const RowKey& key = {},
            const char* keyOperator = "<") {
    const CallListFilter& filter = selection.filter;
    QStringList conditions{QStringLiteral("CalledID IS NOT NULL")};
    QVariantMap params = filter.params();
    if (!filter.condition().isEmpty())
        conditions << filter.condition();
    // The index only narrows the candidates; a condition of the filter itself stays in the clause.
    // plan() sets `indexed` only for a match that is not null, so there is a table to name here.
    // Its name goes into the text because SQL cannot bind table names.
    if (selection.indexed) {
        const journalsearch::Match match = journalsearch::match(filter.text());
        conditions << QStringLiteral("rowid IN (SELECT rowid FROM %1 WHERE %1 MATCH :Suche)")
                          .arg(match.table);
        params.insert(QStringLiteral("Suche"), match.expression);
    }
    if (!range.from.isEmpty()) {
        conditions << QStringLiteral("Zeitpunkt >= :Von");
        params.insert(QStringLiteral("Von"), range.from);
    }
    if (!range.to.isEmpty()) {
        conditions << QStringLiteral("Zeitpunkt < :Bis");
        params.insert(QStringLiteral("Bis"), range.to);
    }
    // The pair is compared as one value, time first. With "<" and the key (T, 7), the rows of time
    // T with a rowid below 7 pass, and so do those of older times.
    if (!key.isNull()) {
        conditions << QStringLiteral("(Zeitpunkt, rowid) %1 (:AbZeit, :AbZeile)")
                          .arg(QLatin1String(keyOperator));
        params.insert(QStringLiteral("AbZeit"), key.zeitpunkt);
        params.insert(QStringLiteral("AbZeile"), key.rowid);
    }
    return {QStringLiteral("WHERE ") + conditions.join(QStringLiteral(" AND ")), params};
}

// Reads the columns by position, so the numbers must follow the SELECT list in window().
CallRecord record(const QSqlQuery& q) {
    CallRecord r;
    r.key = {q.value(0).toString(), q.value(1).toLongLong()};
    r.richtung = q.value(2).toString();
    r.callerId = q.value(3).toString();
    r.calledId = q.value(4).toString();
    r.rufnummer = r.richtung == u"geh" ? r.calledId : r.callerId;
    r.name = q.value(5).toString();
    r.connect = q.value(6).toString();
    r.dauer = q.value(7).toString();
    r.kid = q.value(8).toInt();
    r.notiz = q.value(9).toString();
    r.dauerSek = q.value(10).toLongLong();
    r.callId = q.value(11).toInt();
    r.handle = q.value(12).toInt();
    return r;
}

} // namespace

// `defs` must be ordered newest first: a group ends where the one before it begins. With the
// starts T0, T1, T2, group 1 is [T1, T0), and group 0 has no upper bound.
Range rangeOf(const QList<DateGroup>& defs, int def) {
    return {defs[def].from, def == 0 ? QString() : defs[def - 1].from};
}

Selection plan(DbConnection& db, const CallListFilter& filter) {
    // A read along Zeitpunkt passes about (journal rows / hits) rows per row it shows; with
    // fewer candidates than this, the index's few rows are read and sorted instead.
    constexpr int IndexedCandidates = 4096;
    const journalsearch::Match match = filter.kind() == CallListFilter::Kind::Typing
                                           ? journalsearch::match(filter.text())
                                           : journalsearch::Match();
    // Other kinds of filter, and a text that gives no match expression, are read along Zeitpunkt.
    if (match.isNull())
        return {filter, false};
    return {filter, journalsearch::namesFewerThan(db, match, IndexedCandidates)};
}

std::optional<QString> newestBefore(DbConnection& db, const Selection& selection,
                                    const QString& before) {
    const Where w = where(selection, {QString(), before});
    const QVariant z = db.scalar(
        QStringLiteral("SELECT Zeitpunkt FROM CallLog %1 %2 LIMIT 1").arg(w.text, Order), w.params);
    // No older row passes the filter; the caller gets no value rather than an empty text.
    if (!z.isValid() || z.isNull())
        return std::nullopt;
    return z.toString();
}

QList<CallRecord> window(DbConnection& db, const Selection& selection, const Range& range,
                         const WindowStart& start, int limit) {
    // With a null key the operator has no effect and only `skip` moves the start: skip 100 and
    // limit 50 give the rows 101 to 150 of the range.
    Where w = where(selection, range, start.key, start.atKey ? "<=" : "<");
    w.params.insert(QStringLiteral("Anzahl"), limit);
    w.params.insert(QStringLiteral("Uebersprungen"), start.skip);
    QSqlQuery q = db.select(
        QStringLiteral("SELECT Zeitpunkt, rowid, Richtung, CallerID, CalledID, Name, Connect, "
                       "Dauer, KID, Notiz, DauerSek, CallID, Handle FROM CallLog %1 %2 "
                       "LIMIT :Anzahl OFFSET :Uebersprungen")
            .arg(w.text, Order),
        w.params);
    QList<CallRecord> rows;
    rows.reserve(limit);
    while (q.next())
        rows.append(record(q));
    return rows;
}

Totals totals(DbConnection& db, const Selection& selection, const Range& range) {
    const Where w = where(selection, range);
    // TOTAL gives 0.0 for a range without rows, where SUM would give NULL. It is a floating-point
    // number, hence the conversion below.
    QSqlQuery q = db.select(
        QStringLiteral("SELECT COUNT(*), TOTAL(DauerSek) FROM CallLog %1").arg(w.text), w.params);
    if (!q.next())
        return {};
    return {q.value(0).toInt(), qint64(q.value(1).toDouble())};
}

// Needs a key that is not null: without one no row is singled out and the count covers the whole
// filter.
bool passes(DbConnection& db, const Selection& selection, const RowKey& key) {
    const Where w = where(selection, {}, key, "=");
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM CallLog %1").arg(w.text), w.params)
               .toInt() > 0;
}

// The row itself is not counted, so the result is its zero-based position in the range: with two
// newer rows it is 2.
int rowsBefore(DbConnection& db, const Selection& selection, const Range& range,
               const RowKey& key) {
    const Where w = where(selection, range, key, ">");
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM CallLog %1").arg(w.text), w.params)
        .toInt();
}

} // namespace qvn::calllistsql

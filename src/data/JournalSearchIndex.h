#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace qvn {

class DbConnection;

// Two FTS5 indexes of the journal's numbers and names, so a typed text that occurs in few rows
// finds them without reading the whole journal: a trigram index for texts of three or more
// characters, and an index of every single character and character pair for shorter ones.
// Triggers on CallLog keep both current; they use only SQLite's own functions, so rows written
// with any SQLite tool are indexed as well. The indexes only narrow the search: the call list
// still applies its own condition to the rows they name.
namespace journalsearch {

// The index that serves a typed text and what to ask it. Both tables' rowid is the CallLog
// row's.
struct Match {
    QString table;      // empty when no index can narrow the search
    QString expression; // the MATCH expression: rows whose numbers or name hold the text in
                        // any letter case
    QString source;     // the indexed table
    bool isNull() const { return table.isEmpty(); }
};

// The trigram index table and the table of single characters and pairs.
QString trigramTable();
QString shortTable();

// Creates an index and its triggers when one of them is missing (a rebuilt CallLog loses its
// triggers) or of an older layout. The new index is empty: buildStep() fills it from the
// journal's rows, on a connection of its own, while the triggers index the rows written
// meanwhile. A build left unfinished by the last run goes on where it stopped.
void ensure(DbConnection& db);

// Whether the index table is there and complete; searches read without it until then.
bool ready(DbConnection& db, const QString& table);

// The build of the journal's indexes: rows indexed of the rows to index.
struct BuildState {
    bool running = false; // some index is not complete yet
    qint64 done = 0;
    qint64 total = 0;
    int percent() const { return total > 0 ? int(done * 100 / total) : 100; }
};
BuildState buildState(DbConnection& db);
// Indexes up to `rows` more journal rows in one transaction of its own; the state after it
// (not running once every index is complete).
BuildState buildStep(DbConnection& db, qint64 rows);

// The index and expression for the typed text. Null for a text no index can serve: characters
// the indexes leave out (controls, unassigned code points).
Match match(const QString& typed);

// Whether the index of `match` is ready and names fewer than `limit` rows; counts no further
// than that.
bool namesFewerThan(DbConnection& db, const Match& match, qint64 limit);

// `condition` narrowed to the rows the index of `match` names, its expression bound as
// :Treffer in `params`. None when the match is null, its index is missing (a database not yet
// prepared by this version) or it names about half the table or more (judged from samples of
// the named rows): reading the table in an index's order then costs less than finding each
// named row and sorting them.
std::optional<QString> narrowedBy(DbConnection& db, const Match& match, const QString& condition,
                                  QVariantMap& params);
// The rows narrowedBy() narrows to as a FROM clause: the index read first, each row it names
// looked up by its rowid (no table of the named rowids is built); empty where narrowedBy()
// does not narrow.
QString joinedNamedRows(DbConnection& db, const Match& match, QVariantMap& params);

// The same two indexes over another table's rows.
struct TextIndexes {
    QString trigrams; // the trigram index table
    QString shorts;   // the table of single characters and pairs
    QString source;   // the indexed table
    // The SQL text indexed for a row (`row` is NEW, OLD or the table's name), made with
    // indexedFields().
    QString (*textOfRow)(const QString& row);
};
void ensureIndexes(DbConnection& db, const TextIndexes& indexes);
// Merges each index that is there into one segment, which drops the rows removed from it. A
// removed row stays in an index as a deletion until then, and every query first steps over
// those ahead of its first hit: after 50,000 pairs were renamed, 3 ms for each query, and a
// search asks up to ten. An index in one segment already is left as it is.
void compactIndexes(DbConnection& db, const TextIndexes& indexes);
// The index and expression for the typed text, as match() for the journal.
Match matchIn(const TextIndexes& indexes, const QString& typed);
// Fields of `row`, one per line; names are written as the typed text is folded (ß as ss).
// With `markStarts`, each field begins with FieldStart, so beginningIn() can find the rows
// with a field that begins with a text.
QString indexedFields(const QString& row, const QStringList& numbers, const QStringList& names,
                      bool markStarts = false);
// A character of the private use area, which no one types.
inline constexpr QChar FieldStart{0xE000};
// The index and expression for the rows with a field that begins with the typed text, in any
// letter case; for indexes made with markStarts.
Match beginningIn(const TextIndexes& indexes, const QString& typed);

} // namespace journalsearch

} // namespace qvn

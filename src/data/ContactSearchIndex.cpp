/*
 * Applies the journal's search index code to the contacts. `Indexes` bundles both index tables,
 * the source table and the function for the indexed text; ensure, match, beginning and compact
 * hand it to their journalsearch counterparts.
 */
#include "data/ContactSearchIndex.h"

namespace qvn::contactsearch {

namespace {

QString indexedText(const QString& row) {
    return journalsearch::indexedFields(
        row, {QStringLiteral("Arbeit"), QStringLiteral("Mobil"), QStringLiteral("Privat")},
        {QStringLiteral("Name"), QStringLiteral("Vorname")}, true);
}

// ensure, matching and compaction must all use this one description, or a search would query other
// tables than those being kept.
const journalsearch::TextIndexes Indexes{QStringLiteral("KontakteSuche"),
                                         QStringLiteral("KontakteSucheKurz"),
                                         QStringLiteral("Kontakte"), indexedText};

} // namespace

QString indexTable() {
    return Indexes.trigrams;
}

QString shortTable() {
    return Indexes.shorts;
}

void ensure(DbConnection& db) {
    journalsearch::ensureIndexes(db, Indexes);
}

Match match(const QString& typed) {
    return journalsearch::matchIn(Indexes, typed);
}

Match beginning(const QString& typed) {
    return journalsearch::beginningIn(Indexes, typed);
}

void compact(DbConnection& db) {
    journalsearch::compactIndexes(db, Indexes);
}

} // namespace qvn::contactsearch

#pragma once

#include "data/JournalSearchIndex.h"

#include <QString>

namespace qvn {

class DbConnection;

// The journal's partners: every distinct pair of a journal row's name and partner number (the
// called number of an outgoing call, the caller's number of any other) with the number of rows
// that carry it. Triggers on CallLog keep the pairs current and search indexes like the
// journal's cover them, so the phonebook search reads the few pairs that hold a text instead
// of every journal row that does. A missing name and an empty one count as the same pair, as
// do a missing number and an empty one.
namespace journalpartners {

QString table();
// The SQL text of the partner number of `row` (NEW, OLD or CallLog).
QString partnerNumber(const QString& row);
// Creates the table, its triggers and its indexes when one of them is missing (a rebuilt
// CallLog loses its triggers), filled from the journal's rows.
void ensure(DbConnection& db);
// The index and expression for the typed text; null for a text no index can serve.
journalsearch::Match match(const QString& typed);
// Merges the pairs' search indexes (journalsearch::compactIndexes), after a change of many
// journal rows has removed many pairs.
void compact(DbConnection& db);

} // namespace journalpartners

} // namespace qvn

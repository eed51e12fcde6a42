#pragma once

#include "data/JournalSearchIndex.h"

namespace qvn {

class DbConnection;

// The two search indexes of the contacts' names and numbers (trigrams, and single characters
// and pairs), kept by triggers like the journal's, so the phonebook search and the contacts
// dialog find a text without reading every contact.
namespace contactsearch {

using Match = journalsearch::Match;

QString indexTable();
QString shortTable();
// Creates an index and its triggers when one of them is missing, filled from Kontakte.
void ensure(DbConnection& db);
// The index and expression for the typed text; null for a text no index can serve.
Match match(const QString& typed);
// The same for contacts with a name or number that begins with the typed text.
Match beginning(const QString& typed);
// Merges both indexes (journalsearch::compactIndexes), after many contacts were removed or
// replaced at once.
void compact(DbConnection& db);

} // namespace contactsearch

} // namespace qvn

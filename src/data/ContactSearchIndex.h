#pragma once

#include "data/JournalSearchIndex.h"

namespace qvn {

class DbConnection;

// A trigram index of the contacts' names and numbers, kept by triggers like the journal's, so
// the phonebook search finds a text of three or more characters without reading every
// contact. Shorter texts are searched by reading the table.
namespace contactsearch {

using Match = journalsearch::Match;

QString indexTable();
// Creates the index and its triggers when one of them is missing, filled from Kontakte.
void ensure(DbConnection& db);
// The index and expression for the typed text; null for texts shorter than three characters.
Match match(const QString& typed);

} // namespace contactsearch

} // namespace qvn

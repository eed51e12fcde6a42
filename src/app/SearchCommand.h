#pragma once

#include <QString>

class QTextStream;

namespace qvn {

class DbConnection;
class PhonebookConnectors;

// `quorvin --search TEXT`: the phonebook search of the call window without a window. One line
// per hit on `out` (Source, Name, Vorname, Arbeit, Mobil, Privat, Anrede, Titel, separated by
// tabs), grouped by source in the order of the search steps; each outside source that failed
// is named on `err` with its reason, and what was left out of the hits. The outside sources
// answer on their worker threads: this waits for the last of them in an event loop of its own
// (each ends at its deadline). Returns 0, or 3 when a source failed.
int printPhonebookSearch(DbConnection& journal, const QString& text,
                         PhonebookConnectors* connectors, QTextStream& out, QTextStream& err);

// The same on the stored data folder's journal database; 2 when there is none.
int runSearchCommand(const QString& text);

} // namespace qvn

#pragma once

#include <QString>

struct sqlite3;

namespace qvn {
class TDMDbIsam;
}

namespace qvn::bench {

// Folders with a prepared data store: a journal of `calls` rows over the last 170 days and
// `contacts` contacts whose numbers half of the calls match.
struct JournalBenchData {
    QString dataDir;
    QString programDataDir;
    int calls = 0;
    int contacts = 0;
};

// Builds the data once per process (bulk insert through the bare engine) below `root`.
JournalBenchData buildJournalBenchData(const QString& root, int calls, int contacts);

// Ends the bench (qFatal) unless the journal holds the data set's rows and contacts and its
// search indexes are complete: no figure is printed from a set only partly built.
void verifyJournalBenchData(sqlite3* db, const JournalBenchData& data);

// Logs the data module in on the bench data and waits until its tables are prepared.
void openDataModule(TDMDbIsam& dm, const JournalBenchData& data);
// The journal database opened on the bare engine with the program's SQL functions.
sqlite3* openBareJournal(const JournalBenchData& data);

// Storage-form numbers of contact `i`.
QString workNumber(int i);
QString mobileNumber(int i);

} // namespace qvn::bench

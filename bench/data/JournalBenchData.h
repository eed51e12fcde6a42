#pragma once

#include <QString>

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

// Storage-form numbers of contact `i`.
QString workNumber(int i);
QString mobileNumber(int i);

} // namespace qvn::bench

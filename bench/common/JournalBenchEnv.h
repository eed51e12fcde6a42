#pragma once

#include "BenchRun.h"
#include "JournalBenchData.h"
#include "data/TDMDbIsam.h"

#include <QTemporaryDir>
#include <sqlite3.h>

namespace qvn::bench {

// The large data store of a bench run, made once per process (sizes from QVN_BENCH_CALLS and
// QVN_BENCH_CONTACTS): the data module logged in on it, and the bare engine on the same journal
// for the figures the program is measured against.
struct JournalBenchEnv {
    QTemporaryDir dir;
    JournalBenchData data;
    TDMDbIsam dm;
    sqlite3* bare = nullptr;

    JournalBenchEnv() {
        data = buildJournalBenchData(dir.path(), envInt("QVN_BENCH_CALLS", 1'000'000),
                                     envInt("QVN_BENCH_CONTACTS", 100'000));
        openDataModule(dm, data);
        bare = openBareJournal(data);
        sqlite3_exec(bare, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr);
        // half of the calls get a contact's name through the program's own refresh, which
        // replaces their partner pairs
        if (dm.UpdCallLogName(true, 0) <= 0)
            qFatal("the journal's names could not be refreshed");
    }
    ~JournalBenchEnv() { sqlite3_close(bare); }
};

inline JournalBenchEnv& env() {
    static JournalBenchEnv e;
    return e;
}

} // namespace qvn::bench

// The call journal on a large journal: each figure of the data module next to the same
// statements run on the bare engine in the same run, with the ratio at the end.
#include "BenchRun.h"
#include "JournalBenchData.h"
#include "ScriptedPrompter.h"
#include "data/JournalSql.h"
#include "data/SqlFunctions.h"
#include "data/TDMDbIsam.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <map>
#include <sqlite3.h>

using namespace qvn;
using namespace qvn::bench;

namespace {

using Params = std::map<QByteArray, QByteArray>;

// Runs a text of statements on the bare engine: prepare, bind by name, step, finalize.
int bareExec(sqlite3* db, const QString& text, const Params& params) {
    const QByteArray sql = text.toUtf8();
    // tail walks through the bytes of sql: each prepare compiles one statement and moves tail
    // behind it. Blanks after the last semicolon compile to no statement and end the loop.
    const char* tail = sql.constData();
    int changed = 0;
    while (tail && *tail) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, tail, -1, &st, &tail) != SQLITE_OK)
            qFatal("bare prepare: %s", sqlite3_errmsg(db));
        if (!st)
            break;
        for (const auto& [name, value] : params) {
            // Index 0 means that this statement does not use the name, so one map can serve
            // several statements; a parameter missing from the map stays NULL.
            const int i = sqlite3_bind_parameter_index(st, (":" + name).constData());
            if (i > 0)
                sqlite3_bind_text(st, i, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            qFatal("bare step: %s", sqlite3_errmsg(db));
        // sqlite3_changes keeps the count of the last write, so without this test a SELECT after
        // an UPDATE of one row would add that row again.
        if (!sqlite3_stmt_readonly(st))
            changed += sqlite3_changes(db);
        sqlite3_finalize(st);
    }
    return changed;
}

QByteArray now() {
    return QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss.zzz").toUtf8();
}

struct Env {
    // Members are destroyed in reverse order, so the folders go last, after both data modules; the
    // destructor's body closes bare before that.
    QTemporaryDir dir;
    QTemporaryDir emptyDir;
    JournalBenchData data;
    JournalBenchData emptyData; // no calls, the same contacts
    TDMDbIsam dm;
    TDMDbIsam emptyDm;
    sqlite3* bare = nullptr;
    // Two id ranges keep the data module's calls and the bare engine's calls apart in the one
    // journal, while the built rows use negative ids.
    int nextQuorvinId = 1;
    int nextBareId = 50'000'000;

    Env() {
        data = buildJournalBenchData(dir.path(), envInt("QVN_BENCH_CALLS", 1'000'000),
                                     envInt("QVN_BENCH_CONTACTS", 100'000));
        // The same contact count leaves the journal's size as the difference between the two
        // stores.
        emptyData = buildJournalBenchData(emptyDir.path(), 0, data.contacts);
        openDataModule(dm, data);
        openDataModule(emptyDm, emptyData);
        bare = openBareJournal(data);
        sqlite3_exec(bare, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    }
    ~Env() { sqlite3_close(bare); }
};

Env& env() {
    static Env e;
    return e;
}

// EXPLAIN QUERY PLAN covers the first statement of the text and changes no data, so the parameters
// may stay unbound; column 3 holds the readable detail.
void printPlan(const char* label, const QString& statement) {
    std::printf("plan of %s:\n", label);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(env().bare, ("EXPLAIN QUERY PLAN " + statement).toUtf8().constData(), -1,
                       &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        std::printf("  %s\n", reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
}

// One call as the line reports it: begin, connect, end, names.
void callCycle(benchmark::State& state, TDMDbIsam& dm) {
    for (auto _ : state) {
        // The counter lives in Env because the library may call this function several times;
        // starting at 1 again would repeat ids already in the journal.
        const int id = env().nextQuorvinId++;
        const QString caller = mobileNumber(id % env().data.contacts);
        dm.CreateRecordLog(id, id, true, false, "", "109", "", caller);
        dm.UpdRecordLog(id, id, true, false, "109", caller, QDateTime::currentDateTime());
        dm.UpdRecordLogCallEnd(id, id, true, false, "109", caller, QDateTime::currentDateTime());
        // The caller is a contact's mobile number, so exactly one row has to get a name.
        // SkipWithError does not leave the loop by itself, hence the break.
        if (dm.UpdCallLogName(false, id) != 1) {
            state.SkipWithError("no contact name");
            break;
        }
    }
}

void CallCycleQuorvin(benchmark::State& state) {
    callCycle(state, env().dm);
}

void CallCycleEmptyJournal(benchmark::State& state) {
    callCycle(state, env().emptyDm);
}

void CallCycleSqlite(benchmark::State& state) {
    sqlite3* db = env().bare;
    for (auto _ : state) {
        const QByteArray id = QByteArray::number(env().nextBareId++);
        const QByteArray caller = mobileNumber(id.toInt() % env().data.contacts).toUtf8();
        // SQLite tells parameter names apart by case, so CallerId and CallerID are two entries.
        // The later steps each add their own time before their statement runs.
        Params p{{"CallID", id},      {"Handle", id},       {"CallerId", caller},
                 {"CalledId", "109"}, {"CallerID", caller}, {"CalledID", "109"},
                 {"Richtung", "kom"}, {"Sitzung", "bench"}};
        p["Zeitpunkt"] = now();
        bareExec(db, journalsql::createRecordLog(), p);
        p["Connect"] = now();
        bareExec(db, journalsql::updRecordLog(), p);
        p["Disconnect"] = now();
        bareExec(db, journalsql::updRecordLogCallEnd(), p);
        if (bareExec(db, journalsql::updCallLogName(false), p) != 1)
            state.SkipWithError("no contact name");
    }
}

void LookupQuorvin(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        // Steps of 7919 spread the lookups over the table: with 100,000 contacts, iterations 1, 2
        // and 13 ask for contacts 7919, 15838 and 2947.
        QSqlQuery q = env().dm.SearchKontakteByNumber(workNumber(++i * 7919 % env().data.contacts));
        int found = 0;
        while (q.next())
            ++found;
        if (found != 1)
            state.SkipWithError("lookup missed");
    }
}

// The leading % rules out an index search, so the contacts are read row by row. The sequence of
// numbers is the one LookupQuorvin asks for.
void LookupLikeFullScan(benchmark::State& state) {
    int i = 0;
    const QString sql = "SELECT * FROM Kontakte WHERE ArbeitK LIKE '%' || :n OR "
                        "MobilK LIKE '%' || :n OR PrivatK LIKE '%' || :n";
    for (auto _ : state)
        bareExec(env().bare, sql, {{"n", workNumber(++i * 7919 % env().data.contacts).toUtf8()}});
}

// Each run names the journal from no names, as after an import of the contacts; a run that
// names no row measured nothing.
void forgetNames(benchmark::State& state) {
    state.PauseTiming();
    // bareExec has finalized its statement, and so released the write lock, before the data module
    // writes on its own connection.
    bareExec(env().bare, "UPDATE CallLog SET Name = NULL, KID = NULL WHERE KID IS NOT NULL", {});
    state.ResumeTiming();
}

// Every second row of the data set is a contact's call, and so are the calls of the cycles.
bool expectNamed(benchmark::State& state, int rows) {
    state.counters["rows"] = rows;
    state.PauseTiming();
    const int named =
        env().dm.Database().scalar("SELECT count(*) FROM CallLog WHERE KID IS NOT NULL").toInt();
    state.ResumeTiming();
    // With 1,000,000 calls at least 500,000 must be named; finished call cycles raise that number.
    // forgetNames cleared the earlier names, so the count in the table has to equal the rows this
    // run reports.
    if (rows >= env().data.calls / 2 && rows == named)
        return true;
    state.SkipWithError("not every contact's call was named");
    return false;
}

void NamesAllRowsQuorvin(benchmark::State& state) {
    for (auto _ : state) {
        forgetNames(state);
        // The update is evaluated as an argument, before expectNamed pauses the clock, so it is
        // timed and the check is not.
        if (!expectNamed(state, env().dm.UpdCallLogName(true, 0)))
            break;
    }
}

void NamesAllRowsSqlite(benchmark::State& state) {
    for (auto _ : state) {
        forgetNames(state);
        if (!expectNamed(state, bareExec(env().bare, journalsql::updCallLogName(true), {})))
            break;
    }
}

// Adds 10 % of the journal's size as rows older than the retention.
void addOldRows() {
    // The count is bound as text, and SQLite sorts numbers before text, so without the CAST the
    // recursion would not end. 1,000,000 calls give 100,000 added rows.
    bareExec(env().bare,
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < CAST(:count "
             "AS INTEGER)) "
             "INSERT INTO CallLog (Zeitpunkt, CallID, Handle, CalledID) "
             "SELECT date('now', '-400 days') || ' 10:00:00.000', -i, -i, '1' FROM n",
             {{"count", QByteArray::number(env().data.calls / 10)}});
}

void PurgeQuorvin(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        addOldRows();
        state.ResumeTiming();
        // 180 days lie between the 170 days of the data set and the 400 of the added rows, which
        // are inserted anew for each iteration while the clock is paused.
        state.counters["rows"] =
            env().dm.Database().exec(journalsql::retentionPurge(), {{"AnzahlTage", 180}});
    }
}

void PurgeSqlite(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        addOldRows();
        state.ResumeTiming();
        state.counters["rows"] =
            bareExec(env().bare, journalsql::retentionPurge(), {{"AnzahlTage", "180"}});
    }
}

void JournalViewRefresh(benchmark::State& state) {
    QSqlQueryModel* view = env().dm.QueSelCallLog();
    for (auto _ : state) {
        const int id = env().nextQuorvinId++;
        env().dm.CreateRecordLog(id, id, false, true, "", "1", "", "2");
        // Runs whatever the new row has posted to the event loop, so that this work falls into the
        // iteration that caused it.
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(view->rowCount());
    }
}

// The journal loses its search indexes (a journal of an older version) and is opened again:
// the longest pass of the event loop from the log-in until the build has run for a while,
// which is what the window feels, and how far the build got. Last: it takes the indexes away.
void printIndexBuildStall() {
    bareExec(env().bare, "DROP TABLE CallLogSuche; DROP TABLE CallLogSucheKurz", {});
    TDMDbIsam reopened;
    QElapsedTimer sinceLast;
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(1);
    // Each tick records the time since the one before, so a pass that blocks for 40 ms counts as
    // about 40. The ticks also fire inside openDataModule, which runs an event loop of its own.
    QObject::connect(&tick, &QTimer::timeout,
                     [&] { longest = std::max(longest, sinceLast.restart()); });
    sinceLast.start();
    tick.start();
    openDataModule(reopened, env().data);
    const int atStart = reopened.searchIndexPercent();
    QEventLoop loop;
    QTimer::singleShot(envInt("QVN_BENCH_BUILD_MS", 5000), &loop, &QEventLoop::quit);
    loop.exec();
    // A block right before the loop quits may have had no tick after it, so the last gap is taken
    // here.
    longest = std::max(longest, sinceLast.restart());
    if (atStart < 0)
        qFatal("the reopened journal started no index build");
    std::printf("\nindex build on %d rows: longest event-loop stall %lld ms (goal <= 50 ms), "
                "%d %% built after %d ms (started at %d %%)\n",
                env().data.calls, longest, reopened.searchIndexPercent(),
                envInt("QVN_BENCH_BUILD_MS", 5000), atStart);
}

// Each figure next to its reference, with the ratio.
void printRatios(const bench::FigureReporter& figures) {
    std::printf("\nfigure                          Quorvin        reference      ratio\n");
    // The names have to match those registered in main: an unknown one gives NaN and its line is
    // left out silently. 150 us against 100 us prints the ratio 1.5000.
    const auto pair = [&](const char* label, const std::string& ours, const std::string& ref,
                          const char* goal) {
        const double a = figures.figure(ours);
        const double b = figures.figure(ref);
        if (std::isnan(a) || std::isnan(b))
            return;
        std::printf("%-30s %10.1f us  %10.1f us  %8.4f  (%s)\n", label, a, b, a / b, goal);
    };
    pair("call cycle / bare SQLite", "CallCycle/Quorvin", "CallCycle/SQLite",
         "goal <= 1.5 and < 5000 us");
    pair("call cycle / empty journal", "CallCycle/Quorvin", "CallCycle/EmptyJournal",
         "goal <= 1.3");
    pair("lookup / LIKE full scan", "Lookup/Quorvin", "Lookup/LikeFullScan",
         "goal <= 0.05: at least 20x faster");
    // The library appends /iterations:2 to the name of a benchmark whose count is fixed.
    pair("names of all rows / bare", "CallLogNameAllRows/Quorvin/iterations:2",
         "CallLogNameAllRows/SQLite/iterations:2", "goal <= 1.5");
    pair("purge 10 % / bare", "RetentionPurge/Quorvin/iterations:2",
         "RetentionPurge/SQLite/iterations:2", "figure");
    printIndexBuildStall();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // a message box would need a GUI and a user: every message is recorded and printed instead
    qvn::test::ScriptedPrompter messages;
    benchmark::Initialize(&argc, argv);
    // Built after the application object, which the timers and event loops need, and before the
    // first measurement, so that no benchmark pays for the build.
    env();
    printPlan("UpdCallLogName for one call", journalsql::updCallLogName(false));
    printPlan("UpdCallLogName for all rows", journalsql::updCallLogName(true));
    printPlan("retention purge", journalsql::retentionPurge());
    printPlan("lookup", journalsql::contactsByNumberEnd());
    // section(';', 1) drops the first statement, because printPlan shows the plan of the first one
    // in its text.
    printPlan("call end", journalsql::updRecordLogCallEnd().section(';', 1));
    const auto unit = benchmark::kMicrosecond;
    // Benchmarks run in the order of registration by default: the call cycles add rows first, and
    // the naming and purge runs then work on that larger journal.
    benchmark::RegisterBenchmark("CallCycle/Quorvin", CallCycleQuorvin)->Unit(unit);
    benchmark::RegisterBenchmark("CallCycle/SQLite", CallCycleSqlite)->Unit(unit);
    benchmark::RegisterBenchmark("CallCycle/EmptyJournal", CallCycleEmptyJournal)->Unit(unit);
    benchmark::RegisterBenchmark("Lookup/Quorvin", LookupQuorvin)->Unit(unit);
    benchmark::RegisterBenchmark("Lookup/LikeFullScan", LookupLikeFullScan)->Unit(unit);
    // Two fixed iterations keep the library from repeating the costly untimed set-up until its
    // minimum time is reached.
    benchmark::RegisterBenchmark("CallLogNameAllRows/Quorvin", NamesAllRowsQuorvin)
        ->Unit(unit)
        ->Iterations(2);
    benchmark::RegisterBenchmark("CallLogNameAllRows/SQLite", NamesAllRowsSqlite)
        ->Unit(unit)
        ->Iterations(2);
    benchmark::RegisterBenchmark("RetentionPurge/Quorvin", PurgeQuorvin)->Unit(unit)->Iterations(2);
    benchmark::RegisterBenchmark("RetentionPurge/SQLite", PurgeSqlite)->Unit(unit)->Iterations(2);
    benchmark::RegisterBenchmark("JournalViewRefresh", JournalViewRefresh)->Unit(unit);
    return bench::runWithRatios(messages, printRatios);
}

// The call list's first screen after a keystroke in the dial field, on a large journal: the
// windowed model (and the page with its grid) next to the bare engine running the same
// filter, once for the first screen's rows and once for the whole filtered journal.
#include "BenchRun.h"
#include "JournalBenchData.h"
#include "ScriptedPrompter.h"
#include "callwindow/calllist/CallListColumns.h"
#include "callwindow/calllist/CallListModel.h"
#include "callwindow/calllist/CallListPage.h"
#include "callwindow/calllist/CallListView.h"
#include "data/JournalSql.h"
#include "data/SqlFunctions.h"
#include "data/TDMDbIsam.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <sqlite3.h>

using namespace qvn;
using namespace qvn::bench;

namespace {

// Rows a call list about 30 rows high shows.
constexpr int ScreenRows = 30;
const int ShownColumns[] = {calllistcolumns::Zeitpunkt, calllistcolumns::Rufnummer,
                            calllistcolumns::Name, calllistcolumns::Dauer};

struct Env {
    QTemporaryDir dir;
    JournalBenchData data;
    TDMDbIsam dm;
    sqlite3* bare = nullptr;

    Env() {
        data = buildJournalBenchData(dir.path(), envInt("QVN_BENCH_CALLS", 1'000'000),
                                     envInt("QVN_BENCH_CONTACTS", 100'000));
        openDataModule(dm, data);
        bare = openBareJournal(data);
        sqlite3_exec(bare, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr);
        // half of the calls get a contact's name, as after the contact refresh
        sqlite3_exec(bare, journalsql::updCallLogName(true).toUtf8().constData(), nullptr, nullptr,
                     nullptr);
    }
    ~Env() { sqlite3_close(bare); }
};

Env& env() {
    static Env e;
    return e;
}

// The same filter on the bare engine: the list's condition with its values bound by name,
// rows stepped through.
int bareFiltered(const QString& text, const char* limit) {
    const CallListFilter filter = CallListFilter::typing(text);
    const QByteArray sql =
        QByteArray("SELECT Zeitpunkt, rowid, Richtung, CallerID, CalledID, Name, Connect, Dauer, "
                   "KID, Notiz, DauerSek, CallID, Handle FROM CallLog WHERE CalledID IS NOT NULL "
                   "AND ") +
        filter.condition().toUtf8() + " ORDER BY Zeitpunkt DESC, rowid DESC " + limit;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(env().bare, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        qFatal("bare prepare: %s", sqlite3_errmsg(env().bare));
    const QVariantMap params = filter.params();
    for (auto p = params.cbegin(); p != params.cend(); ++p) {
        const QByteArray value = p.value().toString().toUtf8();
        sqlite3_bind_text(st, sqlite3_bind_parameter_index(st, (':' + p.key()).toUtf8()),
                          value.constData(), int(value.size()), SQLITE_TRANSIENT);
    }
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        benchmark::DoNotOptimize(sqlite3_column_text(st, 3));
        ++rows;
    }
    sqlite3_finalize(st);
    return rows;
}

void BareFirstScreen(benchmark::State& state, QString text) {
    for (auto _ : state)
        state.counters["rows"] = bareFiltered(text, "LIMIT 30");
}

void BareWholeFilter(benchmark::State& state, QString text) {
    for (auto _ : state)
        state.counters["rows"] = bareFiltered(text, "");
}

// The model as the grid uses it: filter set, the newest group found and opened, the texts
// of the first screen's cells read.
void ModelFirstScreen(benchmark::State& state, QString text) {
    CallListModel model;
    model.setDatabase(&env().dm.Database());
    for (auto _ : state) {
        model.setFilter(CallListFilter::typing(text));
        model.fetchMore({});
        int rows = 0;
        if (model.rowCount() > 0) {
            const QModelIndex group = model.index(0, 0);
            model.fetchMore(group);
            rows = std::min(ScreenRows, model.rowCount(group));
            for (int r = 0; r < rows; ++r)
                for (int c : ShownColumns)
                    benchmark::DoNotOptimize(model.index(r, c, group).data());
        }
        state.counters["rows"] = rows;
    }
}

// The whole page: the keystroke through setTypingFilter with the newest group open, then the
// grid lays out its rows (painting left out).
void PageFirstScreen(benchmark::State& state, QString text) {
    CallListPage page(env().dm);
    page.resize(700, ScreenRows * 22 + 40);
    page.show();
    page.expandFirstGroup();
    for (auto _ : state) {
        page.setTypingFilter(text);
        page.expandFirstGroup();
        page.view()->doItemsLayout();
        state.counters["rows"] = page.model()->rowCount(page.model()->index(0, 0));
    }
}

const char* const Keystrokes[] = {"5", "0221", "name12", "99123", "zzz"};

void printRatios(const bench::FigureReporter& figures) {
    std::printf("\nfirst screen after a keystroke (goal <= 50 ms)\n");
    std::printf("%-8s %10s %10s %10s %11s %9s %9s %10s\n", "typed", "page ms", "model ms",
                "bare30 ms", "bareall ms", "page/30", "model/30", "model/all");
    const auto ms = [&](const std::string& name) {
        return figures.figure(name) / 1000.0;
    };
    for (const char* k : Keystrokes) {
        const std::string key = k;
        const double page = ms("Page/" + key), model = ms("Model/" + key);
        const double first = ms("BareFirstScreen/" + key),
                     all = ms("BareWhole/" + key + "/iterations:3");
        std::printf("%-8s %10.2f %10.2f %10.2f %11.2f %9.2f %9.2f %10.4f\n", k, page, model, first,
                    all, page / first, model / first, model / all);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qvn::test::ScriptedPrompter messages;
    benchmark::Initialize(&argc, argv);
    env();
    const auto unit = benchmark::kMicrosecond;
    for (const char* k : Keystrokes) {
        const std::string key = k;
        const QString text = QString::fromUtf8(k);
        benchmark::RegisterBenchmark(("Page/" + key).c_str(), PageFirstScreen, text)->Unit(unit);
        benchmark::RegisterBenchmark(("Model/" + key).c_str(), ModelFirstScreen, text)->Unit(unit);
        benchmark::RegisterBenchmark(("BareFirstScreen/" + key).c_str(), BareFirstScreen, text)
            ->Unit(unit);
        benchmark::RegisterBenchmark(("BareWhole/" + key).c_str(), BareWholeFilter, text)
            ->Unit(unit)
            ->Iterations(3);
    }
    return bench::runWithRatios(messages, printRatios);
}

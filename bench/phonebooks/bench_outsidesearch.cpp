// The outside steps of a phonebook search while every source is hostile: an LDAPS directory
// and a PostgreSQL server that accept and never answer, each given up at its deadline. The
// figure is the longest stall of the event loop meanwhile, next to the same time of an idle
// event loop in the same run (goal: <= 50 ms).
#include "BenchRun.h"
#include "DataModuleFixture.h"
#include "HostileDirectory.h"
#include "PhonebookServers.h"

#include "data/DbConnection.h"
#include "phonebooks/OutsidePhonebooks.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

using namespace qvn;

namespace {

// The longest gap between 1 ms ticks of the event loop while it lives.
struct StallWatch {
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    StallWatch() {
        clock.start();
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        timer.start();
    }
};

void BM_SilentSources(benchmark::State& state) {
    test::DataModuleFixture fixture;
    if (!fixture.open()) {
        state.SkipWithError("no data module");
        return;
    }
    test::createPhonebookTable(fixture.dm.Memory());
    test::HostileDirectory ldaps(test::HostileDirectory::Behaviour::Silent);
    test::HostileDirectory postgres(test::HostileDirectory::Behaviour::Silent);
    test::insertConnection(fixture.dm.DatabasePD(), "QVNLdap",
                           {{"Aktiv", 1},
                            {"ConnectionName", "LDAPS stumm"},
                            {"Host", "127.0.0.1"},
                            {"Port", QString::number(ldaps.port())},
                            {"SSLStartMode", "Implicit"},
                            {"Timeout", 1}});
    test::insertConnection(fixture.dm.DatabasePD(), "QVNDbs",
                           {{"Aktiv", "T"},
                            {"ConnectionName", "PostgreSQL stumm"},
                            {"Modus", "Remote"},
                            {"Host", "127.0.0.1"},
                            {"Port", QString::number(postgres.port())},
                            {"SQL", "SELECT 1"}});
    OutsidePhonebooks outside(fixture.dm.DatabasePD(), fixture.dm.Database(), fixture.dm.Memory(),
                              nullptr);
    qint64 stall = 0;
    for (auto _ : state) {
        StallWatch watch;
        const test::SearchRun run = test::searchOutside(outside, "Berg", 30000);
        stall = std::max(stall, watch.longest);
        // the figure counts only when both were given up and named
        const bool named =
            run.finished && run.outcome.failures.size() == 2 &&
            std::all_of(run.outcome.failures.cbegin(), run.outcome.failures.cend(),
                        [](const PhonebookSourceFailure& f) {
                            return f.reason.startsWith(QStringLiteral("Zeitüberschreitung"));
                        });
        if (!named) {
            state.SkipWithError("the silent sources were not both named as timed out");
            return;
        }
    }
    state.counters["stall_ms"] = double(stall) / 1e6;
}

// The idle event loop for about as long as the search takes (the directory's timeout).
void BM_IdleEventLoop(benchmark::State& state) {
    qint64 stall = 0;
    for (auto _ : state) {
        StallWatch watch;
        QElapsedTimer spent;
        spent.start();
        while (spent.elapsed() < 1250)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        stall = std::max(stall, watch.longest);
    }
    state.counters["stall_ms"] = double(stall) / 1e6;
}

} // namespace

BENCHMARK(BM_SilentSources)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleEventLoop)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    test::ScriptedPrompter messages;
    benchmark::Initialize(&argc, argv);
    return bench::runWithRatios(messages, [](const bench::FigureReporter&) {
        std::printf("\nthe longest event-loop stall is the counter stall_ms of each run; "
                    "goal: <= 50 ms while the silent sources are searched\n");
    });
}

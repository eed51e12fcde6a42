// Fifty peer services of the colleague network in one process on the loopback adapter: how
// long until all pair (all on one event loop, and one member whose 49 colleagues run on a thread
// of their own, as in the program), how fast one call state reaches the 49 others (against the same
// fan-out over bare TCP sockets in the same run), whether anything is lost, the longest event-loop
// stall while they pair and while the presence panel sends an alarm to all 49, and the memory
// of an idle channel.
#include "BenchRun.h"
#include "DataModuleFixture.h"
#include "colleagues/TDFTethUse.h"
#include "colleagues/peer/LanTethering.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <sys/resource.h>
#include <unistd.h>

using namespace qvn;

namespace {

int peerCount() {
    return bench::envInt("QVN_BENCH_PEERS", 50);
}
// Both fan-outs read this count, which keeps their times comparable: 20 rounds with 50 peers make
// 20 * 49 = 980 messages in either benchmark.
int rounds() {
    return bench::envInt("QVN_BENCH_ROUNDS", 20);
}

// The second field of statm is the resident size in pages, so it is scaled by the page size: 25600
// pages of 4096 bytes give 102400 KiB. The result is 0 when the file cannot be opened.
double residentKiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / 1024.0;
}

// Takes its own copy, so sorting leaves the caller's order alone. With an even count the upper of
// the two middle values is returned: 1, 2, 3, 4 gives index 2, the value 3. An empty list gives
// NaN.
double median(std::vector<double> values) {
    if (values.empty())
        return std::nan("");
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One clock for the whole process, started by the first call. Senders put its value into their
// messages and receivers subtract it, which works only because both ends read this same clock.
qint64 nowNs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.nsecsElapsed();
}

// Measures the longest gap between 1 ms ticks of the event loop while it lives.
struct StallWatch {
    QTimer timer;
    // Starting from the construction time lets the first tick count a block that began before the
    // timer ever fired.
    qint64 last = nowNs();
    qint64 longest = 0;
    StallWatch() {
        timer.setInterval(1);
        // A block shows up as the gap before the first tick that follows it, so the figure
        // includes the 1 ms interval itself. The timer belongs to the thread that creates the
        // watch, so the watch must be created on the thread whose event loop is to be measured.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = nowNs();
            longest = std::max(longest, now - last);
            last = now;
        });
        timer.start();
    }
};

// The longest stall of each case, printed after the run beside the ratio to bare TCP.
std::map<std::string, double> longestStalls;

void noteStall(benchmark::State& state, const std::string& name, qint64 longestNs) {
    const double ms = double(longestNs) / 1e6;
    state.counters["stall_ms"] = ms;
    // The counter holds this run alone, while the map keeps the worst over repeated runs under the
    // same name; a new name starts at 0.
    longestStalls[name] = std::max(longestStalls[name], ms);
}

QString textOf(int i) {
    return QStringLiteral("Kollege %1, Test - %2").arg(i).arg(100 + i);
}

// A set of peers that share port, adapter, group and password so that they can find each other.
// They are only configured here; the caller starts them with autoConnect, so the building stays
// outside the measured time.
struct Fleet {
    PeerNetwork network;
    const QString group = QStringLiteral("Bench-") + QUuid::createUuid().toString(QUuid::Id128);
    std::vector<std::unique_ptr<LanTethering>> peers;
    // `first`: where the peers' numbering starts (the presence panel brings peer 0 itself).
    explicit Fleet(int first = 0) {
        // The port stays within 40000 to 59999 and so fits quint16. Process id 123456, for
        // instance, leaves 3456 and gives port 43456.
        network.port = quint16(40000 + QCoreApplication::applicationPid() % 20000);
        network.adapter = QStringLiteral("lo");
        for (int i = first; i < peerCount(); ++i) {
            auto peer = std::make_unique<LanTethering>(network);
            peer->setText(textOf(i));
            peer->setGroup(group);
            peer->setPassword(QStringLiteral("Bench"));
            peers.push_back(std::move(peer));
        }
    }
    bool allPaired(int ms) {
        const int others = int(peers.size()) - 1;
        // The wait runs this thread's event loop, which is what lets the peers living on it make
        // progress. Every peer must list all the others, so a pair counts only once both ends know
        // of it; a timeout gives false.
        return QTest::qWaitFor(
            [&] {
                return std::all_of(peers.begin(), peers.end(), [&](const auto& p) {
                    return p->pairedManagers().size() == others;
                });
            },
            ms);
    }
};

void BM_PairFifty(benchmark::State& state) {
    for (auto _ : state) {
        // Read before the fleet is built, so the memory per channel also carries each peer's share
        // of its own objects, not just the connection.
        const double before = residentKiB();
        Fleet fleet;
        StallWatch stall;
        QElapsedTimer elapsed;
        elapsed.start();
        for (auto& peer : fleet.peers)
            peer->autoConnect();
        const bool paired = fleet.allPaired(30000);
        state.SetIterationTime(elapsed.nsecsElapsed() / 1e9);
        const int n = int(fleet.peers.size());
        state.counters["paired"] = paired ? 1 : 0;
        // Noted before the idle wait below, so that only the pairing counts towards the stall.
        noteStall(state, "pairing 50 on one event loop", stall.longest);
        QTest::qWait(2000); // idle: only keep-alives and beacons
        // Each pair shares one channel: 50 peers make 50 * 49 / 2 = 1225.
        const double channels = n * (n - 1) / 2.0;
        state.counters["KiB_per_channel"] = (residentKiB() - before) / channels;
        if (!paired)
            state.SkipWithError("not all peers paired within 30 s");
    }
}

void BM_CallStateFanout(benchmark::State& state) {
    Fleet fleet;
    for (auto& peer : fleet.peers)
        peer->autoConnect();
    if (!fleet.allPaired(30000)) {
        state.SkipWithError("not all peers paired");
        return;
    }
    std::vector<double> latencies;
    int received = 0;
    for (size_t i = 1; i < fleet.peers.size(); ++i) {
        QObject::connect(fleet.peers[i].get(), &TetheringService::resourceReceived,
                         [&](const ProfileInfo&, const QString&, const QString& value) {
                             // Everything after the first semicolon is the sender's time stamp:
                             // "CALL;5000000" received at 7000000 ns gives 2 ms.
                             latencies.push_back(
                                 double(nowNs() - value.section(';', 1).toLongLong()) / 1e6);
                             ++received;
                         });
    }
    LanTethering& sender = *fleet.peers[0];
    int sent = 0;
    StallWatch stall;
    for (auto _ : state) {
        for (int r = 0; r < rounds(); ++r) {
            // One stamp serves the whole round, so the latency of the last colleague includes the
            // time spent sending to those before it.
            const QString value = QStringLiteral("CALL;%1").arg(nowNs());
            for (const ProfileInfo& profile : sender.remoteProfiles()) {
                sender.sendString(profile, QStringLiteral("CallState;") + sender.text(), value);
                ++sent;
            }
            // Holds the next round back until this one has arrived. Both counts run on over all
            // rounds, so after a lost message each later round waits its full 5 s and the
            // difference ends up in "lost".
            QTest::qWaitFor([&] { return received == sent; }, 5000);
        }
    }
    state.counters["median_ms"] = median(latencies);
    state.counters["lost"] = sent - received;
    noteStall(state, "call state to 49", stall.longest);
}

// One member pairs with 49 colleagues whose services live on another thread with its own event
// loop (they pair among themselves as well): the longest stall of the member's event loop.
void BM_OnePairsWithFortyNine(benchmark::State& state) {
    for (auto _ : state) {
        QThread elsewhere;
        elsewhere.start();
        // An object living on the other thread, used to run code there. The fleet has to be built
        // through it so that the peers belong to that thread and are served by its event loop.
        QObject anchor;
        anchor.moveToThread(&elsewhere);
        std::unique_ptr<Fleet> fleet;
        QMetaObject::invokeMethod(
            &anchor,
            [&] {
                fleet = std::make_unique<Fleet>(1);
                for (auto& peer : fleet->peers)
                    peer->autoConnect();
            },
            Qt::BlockingQueuedConnection);
        LanTethering member(fleet->network);
        member.setText(textOf(0));
        member.setGroup(fleet->group);
        member.setPassword(QStringLiteral("Bench"));
        StallWatch stall;
        QElapsedTimer elapsed;
        elapsed.start();
        member.autoConnect();
        const int others = int(fleet->peers.size());
        const bool paired =
            QTest::qWaitFor([&] { return member.pairedManagers().size() == others; }, 30000);
        state.SetIterationTime(elapsed.nsecsElapsed() / 1e9);
        state.counters["paired"] = paired ? 1 : 0;
        noteStall(state, "one member pairing with 49 elsewhere", stall.longest);
        QMetaObject::invokeMethod(
            &anchor,
            [&, here = QThread::currentThread()] {
                fleet.reset();
                anchor.moveToThread(here);
            },
            Qt::BlockingQueuedConnection);
        // The thread must have ended before its QThread is destroyed at the end of the iteration.
        elsewhere.quit();
        elsewhere.wait();
        if (!paired)
            state.SkipWithError("the member did not pair with all 49 within 30 s");
    }
}

// The presence panel sends the help alarm to all 49 colleagues (each has the right to it):
// the longest stall of the event loop while it sends, and how long until the last has it.
void BM_AlarmToFortyNine(benchmark::State& state) {
    test::DataModuleFixture data;
    if (!data.open()) {
        state.SkipWithError("no data module");
        return;
    }
    Fleet fleet(1);
    auto own = std::make_unique<LanTethering>(fleet.network);
    // Kept because the unique_ptr moves into the network below, while the wait for the pairing
    // still has to ask this service.
    LanTethering* sender = own.get();
    ColleagueNetwork network(std::move(own), data.dm.Database(), textOf(0), QStringLiteral("Bench"),
                             fleet.group);
    TDFTethUse panel(network);
    for (auto& peer : fleet.peers)
        peer->autoConnect();
    const int others = int(fleet.peers.size());
    if (!QTest::qWaitFor([&] { return sender->remoteProfiles().size() == others; }, 30000)) {
        state.SkipWithError("not all peers paired");
        return;
    }
    int received = 0;
    for (auto& peer : fleet.peers)
        QObject::connect(peer.get(), &TetheringService::resourceReceived,
                         [&](const ProfileInfo&, const QString& description, const QString&) {
                             // Adds 1 for an alarm and 0 for any other message, so call states or
                             // the like cannot complete the count.
                             received += description.startsWith(QLatin1String("AlarmState;"));
                         });
    std::vector<double> delivery;
    qint64 longest = 0;
    for (auto _ : state) {
        received = 0;
        // A new watch for each alarm leaves the pairing and the time between alarms out of the
        // stall.
        StallWatch stall;
        const qint64 start = nowNs();
        network.SendAlarm(QStringLiteral("Hilfe"), QStringLiteral("Aktiviert"));
        const bool all = QTest::qWaitFor([&] { return received == others; }, 10000);
        delivery.push_back(double(nowNs() - start) / 1e6);
        longest = std::max(longest, stall.longest);
        if (!all) {
            state.SkipWithError("the alarm did not reach every colleague");
            return;
        }
    }
    state.counters["delivery_ms"] = median(delivery);
    noteStall(state, "alarm to 49 through the presence panel", longest);
}

// The same fan-out over plain loopback TCP: what the event loop and the kernel cost alone.
void BM_BareTcpFanout(benchmark::State& state) {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    std::vector<QTcpSocket*> out;
    std::vector<QTcpSocket*> in;
    const int others = peerCount() - 1;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        // One signal may stand for several waiting connections, so all of them are taken.
        while (QTcpSocket* s = server.nextPendingConnection())
            in.push_back(s);
    });
    for (int i = 0; i < others; ++i) {
        auto* s = new QTcpSocket(&server);
        s->connectToHost(QHostAddress::LocalHost, server.serverPort());
        out.push_back(s);
    }
    QTest::qWaitFor([&] { return int(in.size()) == others; }, 5000);
    std::vector<double> latencies;
    int received = 0;
    for (QTcpSocket* s : in)
        QObject::connect(s, &QTcpSocket::readyRead, [&, s] {
            // TCP keeps no message borders: one readyRead may bring several stamps or part of one.
            // The newline ends a stamp, and an unfinished line stays buffered until the rest
            // arrives.
            while (s->canReadLine()) {
                latencies.push_back(double(nowNs() - s->readLine().trimmed().toLongLong()) / 1e6);
                ++received;
            }
        });
    int sent = 0;
    for (auto _ : state) {
        for (int r = 0; r < rounds(); ++r) {
            const QByteArray stamp = QByteArray::number(nowNs()) + '\n';
            for (QTcpSocket* s : out) {
                s->write(stamp);
                ++sent;
            }
            QTest::qWaitFor([&] { return received == sent; }, 5000);
        }
    }
    state.counters["median_ms"] = median(latencies);
    state.counters["lost"] = sent - received;
}

} // namespace

BENCHMARK(BM_PairFifty)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnePairsWithFortyNine)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
// The fixed iteration count becomes part of the benchmark's name, as "/iterations:1". main looks
// up this case and the bare TCP one by those names, so a change of either count must be made there
// too.
BENCHMARK(BM_CallStateFanout)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlarmToFortyNine)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareTcpFanout)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Fifty peers keep about 2500 sockets open.
    rlimit files{};
    // Raising the soft limit up to the hard one needs no privileges, but has to happen before the
    // sockets are opened. The 1225 pairs have both ends in this process, which makes 2450
    // descriptors.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    QApplication app(argc, argv);
    test::ScriptedPrompter messages;
    benchmark::Initialize(&argc, argv);
    return bench::runWithRatios(messages, [](const bench::FigureReporter& figures) {
        // These figures cover a whole iteration with all its rounds, not a single message; the
        // latency of one message is in the median_ms counter.
        const double peer = figures.figure("BM_CallStateFanout/iterations:1");
        const double bare = figures.figure("BM_BareTcpFanout/iterations:1");
        std::printf("\ncall state to %d peers, %d rounds: %.1f x the bare TCP fan-out\n",
                    peerCount() - 1, rounds(), peer / bare);
        for (const auto& [name, ms] : longestStalls)
            std::printf("longest event-loop stall, %s: %.1f ms\n", name.c_str(), ms);
        std::printf("goals: all pair within 10 s, median <= 50 ms, nothing lost, "
                    "no stall above 50 ms\n");
    });
}

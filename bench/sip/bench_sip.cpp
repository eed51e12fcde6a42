// The softphone next to baresip on the same machine in the same run: time from an INVITE
// leaving SIPp to the 180 Ringing coming back, calls taken per second under a flood of
// ring-and-cancel calls, and idle memory and CPU while registered and after a missed call.
#include "BenchRun.h"
#include "LinkSettingsValues.h"
#include "ScriptedPrompter.h"
#include "links/sip/TFLinkSip.h"
#include "telephony/sip/LinphoneSipClient.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <unistd.h>

using namespace qvn;
using qvn::bench::envInt;

namespace {

const QString Here = QStringLiteral(QUORVIN_SOURCE_DIR "/bench/sip/");
constexpr int Calls = 200;

int freePort() {
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

// Runs the event loop as the program does, asleep until something arrives, for `timeoutMs` or
// until `process` ends. QTest::qWait would sleep between rounds and delay every SIP message.
void runEventLoop(int timeoutMs, QProcess* process = nullptr) {
    QEventLoop loop;
    if (process)
        QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
}

// Keeps the softphone running while `process` works.
bool runWhile(QProcess& process, int timeoutMs) {
    if (process.state() != QProcess::NotRunning)
        runEventLoop(timeoutMs, &process);
    return process.state() == QProcess::NotRunning;
}

double median(QList<double> values) {
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// baresip with its own configuration: manual answer, optionally registered at `registrarPort`.
class Baresip {
public:
    bool start(int sipPort, int registrarPort = 0) {
        QFile in(QStringLiteral(QUORVIN_SOURCE_DIR "/scripts/sip/baresip-config.in"));
        if (!in.open(QIODevice::ReadOnly))
            return false;
        QString config = QString::fromUtf8(in.readAll());
        config.replace("@SIP_PORT@", QString::number(sipPort))
            .replace("@CTRL_PORT@", QString::number(freePort()))
            .replace("@RTP_MIN@", "23000")
            .replace("@RTP_MAX@", "23099");
        QFile out(dir.filePath("config"));
        QFile accounts(dir.filePath("accounts"));
        if (!out.open(QIODevice::WriteOnly) || !accounts.open(QIODevice::WriteOnly))
            return false;
        out.write(config.toUtf8());
        const QString registrar = registrarPort ? QString::number(registrarPort) : "5999";
        accounts.write(QStringLiteral("<sip:2001@127.0.0.1:%1>;regint=%2;answermode=manual;"
                                      "audio_codecs=PCMA,PCMU,GSM\n")
                           .arg(registrar, registrarPort ? "3600" : "0")
                           .toUtf8());
        out.close();
        accounts.close();
        QFile(dir.filePath("contacts")).open(QIODevice::WriteOnly);
        process.setStandardInputFile(QProcess::nullDevice());
        process.start("baresip", {"-f", dir.path()});
        QTest::qWait(800);
        return process.state() == QProcess::Running;
    }
    // Started on a free port, which it returns; the bench cannot go on without the peer.
    int startOnFreePort() {
        const int port = freePort();
        if (!start(port))
            qFatal("baresip did not start");
        return port;
    }
    qint64 pid() const { return process.processId(); }
    ~Baresip() {
        process.terminate();
        if (!process.waitForFinished(3000))
            process.kill();
    }

private:
    QTemporaryDir dir;
    QProcess process;
};

// One message of SIPp's message log: when, which direction, its first line and Call-ID.
struct LoggedMessage {
    double atMs = 0;
    bool sent = false;
    QByteArray startLine, callId;
};

// The log is a run of blocks "----- yyyy-MM-dd hh:mm:ss.uuuuuu", "UDP message sent|received",
// the message.
QList<LoggedMessage> messagesOf(const QString& path) {
    QFile log(path);
    log.open(QIODevice::ReadOnly);
    QList<LoggedMessage> messages;
    int lineInBlock = 0;
    for (const QByteArray& raw : log.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith("-----")) {
            const QByteArray stamp = line.mid(line.indexOf(' ') + 1).trimmed();
            LoggedMessage m;
            const QDateTime second =
                QDateTime::fromString(QString::fromLatin1(stamp.left(19)), "yyyy-MM-dd hh:mm:ss");
            m.atMs = second.toMSecsSinceEpoch() + stamp.mid(19).toDouble() * 1000;
            messages << m;
            lineInBlock = 0;
            continue;
        }
        if (messages.isEmpty() || line.isEmpty())
            continue;
        LoggedMessage& m = messages.last();
        ++lineInBlock;
        if (lineInBlock == 1)
            m.sent = line.contains(" sent ");
        else if (lineInBlock == 2)
            m.startLine = line;
        else if (line.startsWith("Call-ID:") && m.callId.isEmpty())
            m.callId = line.mid(8).trimmed();
    }
    return messages;
}

// Milliseconds from each call's first INVITE leaving SIPp to its 180 Ringing coming back.
QList<double> ringTimes(const QList<LoggedMessage>& messages) {
    QHash<QByteArray, double> invited;
    QList<double> times;
    for (const LoggedMessage& m : messages) {
        if (m.sent && m.startLine.startsWith("INVITE") && !invited.contains(m.callId))
            invited.insert(m.callId, m.atMs);
        else if (!m.sent && m.startLine.startsWith("SIP/2.0 180") && invited.contains(m.callId))
            times << m.atMs - invited.take(m.callId);
    }
    return times;
}

// SIPp's messages of `calls` ring-and-cancel calls to `user` at 127.0.0.1:`port`, `rate` new
// calls a second, at most `limit` at a time (0: no limit).
QList<LoggedMessage> ringAndCancel(int port, const QString& user, int calls, int rate, int limit) {
    QTemporaryDir dir;
    QProcess sipp;
    sipp.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args{"-sf",
                     Here + "ring-cancel.xml",
                     "-i",
                     "127.0.0.1",
                     "-p",
                     QString::number(freePort()),
                     "-m",
                     QString::number(calls),
                     "-r",
                     QString::number(rate),
                     "-timeout",
                     "120s",
                     "-nostdin",
                     "-trace_msg",
                     "-message_file",
                     dir.filePath("messages.log")};
    if (limit > 0)
        args << "-l" << QString::number(limit);
    args << "-s" << user << QStringLiteral("127.0.0.1:%1").arg(port);
    sipp.start("sipp", args);
    // A flood may leave calls failed: SIPp then ends with 1; anything else is a broken run.
    if (!runWhile(sipp, 150000) || sipp.exitCode() > 1)
        qFatal("sipp failed: %s", sipp.readAll().right(2000).constData());
    return messagesOf(dir.filePath("messages.log"));
}

// The INVITE to 180 times of `Calls` calls to `user` at 127.0.0.1:`port`.
QList<double> ringTimes(int port, const QString& user) {
    return ringTimes(ringAndCancel(port, user, Calls, 20, 5));
}

// The settings of the softphone under measure.
using Account = qvn::test::LinkSettingsValues;

std::unique_ptr<TFLinkSip> softphone(int port, Account& account) {
    account.account.user = QStringLiteral("1001");
    return std::make_unique<TFLinkSip>(std::make_unique<LinphoneSipClient>(SipClientOptions{
                                           QStringLiteral("127.0.0.1"), port, true}),
                                       account, nullptr);
}

// A registrar on 127.0.0.1 that never answers: SIPp's calls, from that address, count as
// calls through the registrar, which the softphone takes (it refuses any other caller).
void silentRegistrarAccount(TSipClient& client) {
    client.setServer(QStringLiteral("127.0.0.1:%1").arg(freePort()));
    client.setUser(QStringLiteral("1001"));
    client.Register();
}

// A softphone without a registrar that answers, switched on and listening on `port`.
std::unique_ptr<TFLinkSip> listeningSoftphone(int port, Account& account) {
    auto link = softphone(port, account);
    link->client().setActive(true);
    silentRegistrarAccount(link->client());
    QTest::qWait(300);
    return link;
}

double baresipRingMs = 0;

void BM_RingBaresip(benchmark::State& state) {
    for (auto _ : state) {
        Baresip peer;
        const int port = peer.startOnFreePort();
        baresipRingMs = median(ringTimes(port, "2001"));
        state.SetIterationTime(baresipRingMs / 1000);
    }
    state.counters["median_ms"] = baresipRingMs;
}

void BM_RingQuorvin(benchmark::State& state) {
    double ms = 0;
    for (auto _ : state) {
        Account account;
        const int port = freePort();
        auto link = listeningSoftphone(port, account);
        ms = median(ringTimes(port, "1001"));
        state.SetIterationTime(ms / 1000);
    }
    state.counters["median_ms"] = ms;
    state.counters["ratio_to_baresip"] = baresipRingMs > 0 ? ms / baresipRingMs : 0;
    state.counters["goal_ms"] = 12;
}

// The client without the link: what the user agent alone costs.
void BM_RingClientAlone(benchmark::State& state) {
    double ms = 0;
    for (auto _ : state) {
        const int port = freePort();
        LinphoneSipClient client(SipClientOptions{QStringLiteral("127.0.0.1"), port, true});
        client.setActive(true);
        silentRegistrarAccount(client);
        QTest::qWait(300);
        ms = median(ringTimes(port, "1001"));
        state.SetIterationTime(ms / 1000);
    }
    state.counters["median_ms"] = ms;
}

struct Usage {
    double rssMb = 0;
    qint64 ticks = 0;
};

Usage usageOf(qint64 pid) {
    Usage usage;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            usage.rssMb = line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    stat.open(QIODevice::ReadOnly);
    const QByteArray text = stat.readAll();
    // Fields after the command name's closing parenthesis: utime and stime are 14 and 15.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 12)
        usage.ticks = fields[11].toLongLong() + fields[12].toLongLong();
    return usage;
}

// The softphone and baresip, both registered at a SIPp registrar and listening on ports of
// their own.
class RegisteredPair {
public:
    explicit RegisteredPair(test::ScriptedPrompter& prompter) {
        registrar.start("sipp", {"-sf", Here + "registrar.xml", "-i", "127.0.0.1", "-p",
                                 QString::number(registrarPort), "-m", "2", "-nostdin"});
        QTest::qWait(500);
        if (!peer.start(baresipPort, registrarPort))
            qFatal("baresip did not start");
        account.account.server = QStringLiteral("127.0.0.1:%1").arg(registrarPort);
        link = softphone(quorvinPort, account);
        if (link->ActivateDevice() != LinkResult::Ok)
            qFatal("softphone not activated: %s", qPrintable(prompter.texts().join('|')));
        if (!QTest::qWaitFor([this] { return link->registered(); }, 5000))
            qFatal("softphone not registered");
        QTest::qWait(1000);
    }
    ~RegisteredPair() {
        registrar.kill();
        registrar.waitForFinished(2000);
    }
    // The lines without a call.
    int freeLines() const {
        int free = 0;
        for (int line = 0; line < TFLinkSip::LineCount; ++line)
            free += !link->lineCall(line);
        return free;
    }

    const int registrarPort = freePort();
    const int baresipPort = freePort();
    const int quorvinPort = freePort();
    QProcess registrar;
    Baresip peer;
    Account account;
    std::unique_ptr<TFLinkSip> link;
};

// CPU time of both over `windowMs` of the event loop, in percent of one core.
struct IdleCpu {
    double quorvin = 0;
    double baresip = 0;
};

IdleCpu idleCpu(qint64 baresipPid, int windowMs) {
    const Usage quorvinBefore = usageOf(getpid());
    const Usage baresipBefore = usageOf(baresipPid);
    runEventLoop(windowMs);
    const double ticksPerMs = sysconf(_SC_CLK_TCK) / 1000.0;
    const auto percent = [&](qint64 ticks) {
        return 100.0 * ticks / ticksPerMs / windowMs;
    };
    return {percent(usageOf(getpid()).ticks - quorvinBefore.ticks),
            percent(usageOf(baresipPid).ticks - baresipBefore.ticks)};
}

// Both registered, then left alone for the measured window.
void BM_IdleRegistered(benchmark::State& state) {
    const int windowMs = envInt("QVN_BENCH_IDLE_MS", 10000);
    test::ScriptedPrompter prompter;
    for (auto _ : state) {
        RegisteredPair pair(prompter);
        const IdleCpu cpu = idleCpu(pair.peer.pid(), windowMs);
        const double quorvinRss = usageOf(getpid()).rssMb;
        const double baresipRss = usageOf(pair.peer.pid()).rssMb;
        state.SetIterationTime(windowMs / 1000.0);
        state.counters["quorvin_rss_MB"] = quorvinRss;
        state.counters["baresip_rss_MB"] = baresipRss;
        state.counters["rss_ratio"] = baresipRss > 0 ? quorvinRss / baresipRss : 0;
        state.counters["quorvin_cpu_pct"] = cpu.quorvin;
        state.counters["baresip_cpu_pct"] = cpu.baresip;
    }
}

// One call to each that rings and is cancelled (a missed call), then the idle window: the
// softphone must be as idle as before the call.
void BM_IdleAfterMissedCall(benchmark::State& state) {
    const int windowMs = envInt("QVN_BENCH_IDLE_MS", 10000);
    test::ScriptedPrompter prompter;
    for (auto _ : state) {
        RegisteredPair pair(prompter);
        ringAndCancel(pair.baresipPort, "2001", 1, 1, 1);
        ringAndCancel(pair.quorvinPort, "1001", 1, 1, 1);
        QTest::qWait(1000);
        const IdleCpu cpu = idleCpu(pair.peer.pid(), windowMs);
        state.SetIterationTime(windowMs / 1000.0);
        state.counters["quorvin_cpu_pct"] = cpu.quorvin;
        state.counters["baresip_cpu_pct"] = cpu.baresip;
        state.counters["free_lines"] = pair.freeLines();
    }
}

// A flood of ring-and-cancel calls at `QVN_BENCH_FLOOD_CALLS` (600) at 20 a second: the calls
// each peer took (answered with 180 Ringing) per second of the flood, the calls SIPp saw fail,
// and whether both are back at rest (the softphone's six lines free) and ring for a real call
// right after it.
struct FloodResult {
    double acceptedPerSecond = 0;
    int failed = 0;
    bool ringsAfter = false;
};

FloodResult flood(int port, const QString& user) {
    const int calls = envInt("QVN_BENCH_FLOOD_CALLS", 600);
    const QList<LoggedMessage> messages = ringAndCancel(port, user, calls, 20, 0);
    FloodResult result;
    if (messages.isEmpty())
        return result;
    const double seconds = (messages.last().atMs - messages.first().atMs) / 1000;
    const int rang = int(ringTimes(messages).size());
    result.acceptedPerSecond = seconds > 0 ? rang / seconds : 0;
    result.failed = calls - rang;
    return result;
}

double floodBaresipPerSecond = 0;

void BM_FloodBaresip(benchmark::State& state) {
    for (auto _ : state) {
        Baresip peer;
        const int port = peer.startOnFreePort();
        FloodResult result = flood(port, "2001");
        result.ringsAfter = !ringTimes(ringAndCancel(port, "2001", 1, 1, 1)).isEmpty();
        floodBaresipPerSecond = result.acceptedPerSecond;
        state.SetIterationTime(1);
        state.counters["accepted_per_s"] = result.acceptedPerSecond;
        state.counters["failed_calls"] = result.failed;
        state.counters["rings_after"] = result.ringsAfter;
    }
}

void BM_FloodQuorvin(benchmark::State& state) {
    for (auto _ : state) {
        Account account;
        const int port = freePort();
        auto link = listeningSoftphone(port, account);
        FloodResult result = flood(port, "1001");
        const bool linesFree = QTest::qWaitFor(
            [&link] {
                for (int line = 0; line < TFLinkSip::LineCount; ++line) {
                    if (link->lineCall(line))
                        return false;
                }
                return true;
            },
            1000);
        result.ringsAfter = !ringTimes(ringAndCancel(port, "1001", 1, 1, 1)).isEmpty();
        state.SetIterationTime(1);
        state.counters["accepted_per_s"] = result.acceptedPerSecond;
        state.counters["failed_calls"] = result.failed;
        state.counters["lines_free_1s_after"] = linesFree;
        state.counters["rings_after"] = result.ringsAfter;
        state.counters["ratio_to_baresip"] =
            floodBaresipPerSecond > 0 ? result.acceptedPerSecond / floodBaresipPerSecond : 0;
    }
}

// The longest gap between the turns of a 1 ms timer: how long the event loop stood still.
class StallProbe {
public:
    StallProbe() {
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [this] { tick(); });
        timer.start(1);
        clock.start();
    }
    void restart() {
        longestNs = 0;
        lastNs = clock.nsecsElapsed();
    }
    // Includes the gap up to now, so a call that blocked to its end counts too.
    double longestMs() {
        tick();
        return longestNs / 1e6;
    }

private:
    void tick() {
        const qint64 now = clock.nsecsElapsed();
        longestNs = std::max(longestNs, now - lastNs);
        lastNs = now;
    }
    QTimer timer;
    QElapsedTimer clock;
    qint64 lastNs = 0;
    qint64 longestNs = 0;
};

// Switching the registered client off at a registrar that confirms the de-registration only
// after 2 s: the switch-off waits for it (bounded at 10 s) with the event loop running.
void BM_SwitchOffAtSlowRegistrar(benchmark::State& state) {
    for (auto _ : state) {
        const int port = freePort();
        QProcess registrar;
        registrar.start("sipp",
                        {"-sf",
                         QStringLiteral(QUORVIN_SOURCE_DIR
                                        "/tests/support/scenarios/registrar-slow-unregister.xml"),
                         "-i", "127.0.0.1", "-p", QString::number(port), "-m", "1", "-nostdin"});
        QTest::qWait(500);
        LinphoneSipClient client(SipClientOptions{QStringLiteral("127.0.0.1"), freePort(), true});
        StallProbe probe;
        probe.restart();
        client.setActive(true);
        const double startStallMs = probe.longestMs();
        client.setServer(QStringLiteral("127.0.0.1:%1").arg(port));
        client.setUser(QStringLiteral("1001"));
        client.Register();
        if (!QTest::qWaitFor([&client] { return client.Registered(); }, 5000))
            qFatal("the client did not register");
        probe.restart();
        QElapsedTimer switchOff;
        switchOff.start();
        client.setActive(false);
        const double offMs = switchOff.nsecsElapsed() / 1e6;
        const double offStallMs = probe.longestMs();
        // The registrar got the de-registration and confirmed it: its one call ended well.
        if (!runWhile(registrar, 5000) || registrar.exitCode() != 0)
            qFatal("the registrar saw no de-registration");
        state.SetIterationTime(offMs / 1000);
        state.counters["switch_off_ms"] = offMs;
        state.counters["longest_stall_off_ms"] = offStallMs;
        state.counters["longest_stall_on_ms"] = startStallMs;
    }
}

} // namespace

BENCHMARK(BM_SwitchOffAtSlowRegistrar)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RingBaresip)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RingQuorvin)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RingClientAlone)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleRegistered)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodBaresip)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodQuorvin)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleAfterMissedCall)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

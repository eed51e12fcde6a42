// The softphone next to baresip and the bare liblinphone client (linphonec) on the same machine
// in the same run: time from an INVITE leaving SIPp to the 180 Ringing coming back, calls taken
// per second under a flood of ring-and-cancel calls, and idle memory, CPU and wake-ups while
// registered and after a missed call.
#include "BenchRun.h"
#include "LinkSettingsValues.h"
#include "ScriptedPrompter.h"
#include "links/sip/TFLinkSip.h"
#include "telephony/sip/LinphoneSipClient.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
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
#include <cstdio>
#include <iterator>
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

// Whether some socket of this machine listens on UDP `port`.
bool listensOnUdp(int port) {
    QFile table(QStringLiteral("/proc/net/udp"));
    table.open(QIODevice::ReadOnly);
    const QByteArray local =
        QStringLiteral(":%1 ").arg(port, 4, 16, QLatin1Char('0')).toUpper().toLatin1();
    return table.readAll().contains(local);
}

// Kamailio as the registrar and proxy of the test services, on 127.0.0.1:`port`, routing the
// baresip number to `baresipPort` and every other number to where it registered. No account is
// challenged: the bench measures the relay, not the digest.
class Kamailio {
public:
    bool start(int port, int baresipPort) {
        QFile in(QStringLiteral(QUORVIN_SOURCE_DIR "/scripts/sip/kamailio.cfg.in"));
        QFile out(dir.filePath("kamailio.cfg"));
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            return false;
        QString config = QString::fromUtf8(in.readAll());
        config.replace("@PORT@", QString::number(port))
            .replace("@USER@", "challenged-account-unused")
            .replace("@PASSWORD@", "unused")
            .replace("@BARESIP_USER@", "2001")
            .replace("@BARESIP_PORT@", QString::number(baresipPort))
            .replace("@SIPP_PORT@", QString::number(freePort()))
            .replace("@RUNDIR@", dir.path());
        out.write(config.toUtf8());
        out.close();
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start("kamailio", {"-DD", "-E", "-f", out.fileName(), "-Y", dir.path(), "-w",
                                   dir.path(), "-m", "32", "-M", "8"});
        return QTest::qWaitFor([port] { return listensOnUdp(port); }, 5000);
    }
    ~Kamailio() {
        process.terminate();
        if (!process.waitForFinished(3000))
            process.kill();
    }

private:
    QTemporaryDir dir;
    QProcess process;
};

// Ring times of `Calls` calls to each through kamailio: baresip's and the softphone's, which is
// registered there. Every call must have rung, or the figures are of another run.
void BM_RingThroughKamailio(benchmark::State& state) {
    test::ScriptedPrompter prompter;
    for (auto _ : state) {
        Baresip peer;
        const int baresipPort = peer.startOnFreePort();
        Kamailio proxy;
        const int proxyPort = freePort();
        if (!proxy.start(proxyPort, baresipPort))
            qFatal("kamailio did not start");
        Account account;
        account.account.server = QStringLiteral("127.0.0.1:%1").arg(proxyPort);
        auto link = softphone(freePort(), account);
        if (link->ActivateDevice() != LinkResult::Ok ||
            !QTest::qWaitFor([&link] { return link->registered(); }, 5000))
            qFatal("softphone not registered at kamailio: %s",
                   qPrintable(prompter.texts().join('|')));
        const QList<double> baresip = ringTimes(proxyPort, "2001");
        const QList<double> quorvin = ringTimes(proxyPort, "1001");
        if (baresip.size() != Calls || quorvin.size() != Calls)
            qFatal("through kamailio %d and %d of %d calls rang", int(baresip.size()),
                   int(quorvin.size()), Calls);
        state.SetIterationTime(median(quorvin) / 1000);
        state.counters["baresip_median_ms"] = median(baresip);
        state.counters["quorvin_median_ms"] = median(quorvin);
        state.counters["ratio_to_baresip"] = median(quorvin) / median(baresip);
        state.counters["goal_ratio"] = 3;
    }
}

struct Usage {
    double rssMb = 0;
    qint64 ticks = 0;
    qint64 wakeUps = 0;
};

// How often any thread of `pid` was switched to: the process's wake-ups so far.
qint64 wakeUpsOf(qint64 pid) {
    qint64 total = 0;
    QDirIterator tasks(QStringLiteral("/proc/%1/task").arg(pid), QDir::Dirs | QDir::NoDotAndDotDot);
    while (tasks.hasNext()) {
        QFile status(tasks.next() + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:") ||
                line.startsWith("nonvoluntary_ctxt_switches:"))
                total += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
    }
    return total;
}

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
    usage.wakeUps = wakeUpsOf(pid);
    return usage;
}

// The bare liblinphone client as it comes, with a configuration and a home of its own, listening
// on `sipPort`. It is measured unregistered: as started here it never sends the REGISTER of a
// configured account, and an idle registration costs no memory to speak of.
class Linphonec {
public:
    bool start(int sipPort) {
        QFile config(dir.filePath("linphonerc"));
        if (!QDir(dir.path()).mkpath(".local/share/linphone") || !config.open(QIODevice::WriteOnly))
            return false;
        config.write(QStringLiteral("[sip]\nsip_port=%1\nbind_address=127.0.0.1\n"
                                    "[rtp]\naudio_rtp_port=24000-24099\n")
                         .arg(sipPort)
                         .toUtf8());
        config.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", dir.path());
        process.setProcessEnvironment(env);
        // Its command input stays open: at the end of its input it would quit.
        process.start("linphonec", {"-c", config.fileName(), "-d", "0"});
        return QTest::qWaitFor([sipPort] { return listensOnUdp(sipPort); }, 5000) &&
               process.state() == QProcess::Running;
    }
    qint64 pid() const { return process.processId(); }
    ~Linphonec() {
        process.terminate();
        if (!process.waitForFinished(3000))
            process.kill();
    }

private:
    QTemporaryDir dir;
    QProcess process;
};

// The softphone and baresip registered at a SIPp registrar, linphonec beside them, each listening
// on a port of its own. The registrar's log must show both registering.
class RegisteredPeers {
public:
    explicit RegisteredPeers(test::ScriptedPrompter& prompter) {
        registrar.start("sipp", {"-sf", Here + "registrar.xml", "-i", "127.0.0.1", "-p",
                                 QString::number(registrarPort), "-nostdin", "-trace_msg",
                                 "-message_file", registrarLog.filePath("messages.log")});
        QTest::qWait(500);
        if (!peer.start(baresipPort, registrarPort))
            qFatal("baresip did not start");
        if (!bare.start(linphonecPort))
            qFatal("linphonec did not start");
        account.account.server = QStringLiteral("127.0.0.1:%1").arg(registrarPort);
        link = softphone(quorvinPort, account);
        if (link->ActivateDevice() != LinkResult::Ok)
            qFatal("softphone not activated: %s", qPrintable(prompter.texts().join('|')));
        if (!QTest::qWaitFor([this] { return link->registered(); }, 5000))
            qFatal("softphone not registered");
        QTest::qWait(1000);
        QFile log(registrarLog.filePath("messages.log"));
        log.open(QIODevice::ReadOnly);
        const QByteArray messages = log.readAll();
        for (const char* user : {"sip:1001@", "sip:2001@"}) {
            if (!messages.contains(user))
                qFatal("%s never registered", user);
        }
    }
    ~RegisteredPeers() {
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
    const int linphonecPort = freePort();
    const int quorvinPort = freePort();
    QTemporaryDir registrarLog;
    QProcess registrar;
    Baresip peer;
    Linphonec bare;
    Account account;
    std::unique_ptr<TFLinkSip> link;
};

// What a process costs while left alone: CPU in percent of one core, wake-ups a second.
struct IdleLoad {
    double cpuPercent = 0;
    double wakeUpsPerSecond = 0;
};

struct IdleLoads {
    IdleLoad quorvin, baresip, linphonec;
};

IdleLoads idleLoads(const RegisteredPeers& peers, int windowMs) {
    const qint64 pids[] = {getpid(), peers.peer.pid(), peers.bare.pid()};
    Usage before[3];
    for (int i = 0; i < 3; ++i)
        before[i] = usageOf(pids[i]);
    runEventLoop(windowMs);
    const double ticksPerMs = sysconf(_SC_CLK_TCK) / 1000.0;
    IdleLoad loads[3];
    for (int i = 0; i < 3; ++i) {
        const Usage after = usageOf(pids[i]);
        loads[i].cpuPercent = 100.0 * (after.ticks - before[i].ticks) / ticksPerMs / windowMs;
        loads[i].wakeUpsPerSecond = (after.wakeUps - before[i].wakeUps) * 1000.0 / windowMs;
    }
    return {loads[0], loads[1], loads[2]};
}

void reportIdle(benchmark::State& state, const IdleLoads& loads) {
    state.counters["quorvin_cpu_pct"] = loads.quorvin.cpuPercent;
    state.counters["baresip_cpu_pct"] = loads.baresip.cpuPercent;
    state.counters["linphonec_cpu_pct"] = loads.linphonec.cpuPercent;
    state.counters["quorvin_wakeups_per_s"] = loads.quorvin.wakeUpsPerSecond;
    state.counters["baresip_wakeups_per_s"] = loads.baresip.wakeUpsPerSecond;
    state.counters["linphonec_wakeups_per_s"] = loads.linphonec.wakeUpsPerSecond;
    state.counters["goal_wakeups_per_s"] = 5;
}

// The RSS of this program with its toolkit up and its libraries loaded but no SIP core, in a
// process of its own: the part of the idle RSS that the core itself does not make.
double rssWithoutCore() {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--without-core")});
    if (!child.waitForFinished(20000) || child.exitCode() != 0)
        qFatal("the program without SIP core failed");
    const double rss = child.readAllStandardOutput().trimmed().toDouble();
    if (rss <= 0)
        qFatal("the program without SIP core printed no RSS");
    return rss;
}

// All registered, then left alone for the measured window.
void BM_IdleRegistered(benchmark::State& state) {
    const int windowMs = envInt("QVN_BENCH_IDLE_MS", 10000);
    test::ScriptedPrompter prompter;
    for (auto _ : state) {
        RegisteredPeers peers(prompter);
        const IdleLoads loads = idleLoads(peers, windowMs);
        const double quorvinRss = usageOf(getpid()).rssMb;
        const double baresipRss = usageOf(peers.peer.pid()).rssMb;
        const double linphonecRss = usageOf(peers.bare.pid()).rssMb;
        state.SetIterationTime(windowMs / 1000.0);
        state.counters["quorvin_rss_MB"] = quorvinRss;
        state.counters["baresip_rss_MB"] = baresipRss;
        state.counters["linphonec_rss_MB"] = linphonecRss;
        state.counters["rss_ratio_to_linphonec"] = linphonecRss > 0 ? quorvinRss / linphonecRss : 0;
        state.counters["quorvin_rss_without_core_MB"] = rssWithoutCore();
        reportIdle(state, loads);
    }
}

// One call to each that rings and is cancelled (a missed call), then the idle window: the
// softphone must be as idle as before the call.
void BM_IdleAfterMissedCall(benchmark::State& state) {
    const int windowMs = envInt("QVN_BENCH_IDLE_MS", 10000);
    test::ScriptedPrompter prompter;
    for (auto _ : state) {
        RegisteredPeers peers(prompter);
        if (ringTimes(ringAndCancel(peers.quorvinPort, "1001", 1, 1, 1)).size() != 1 ||
            ringTimes(ringAndCancel(peers.baresipPort, "2001", 1, 1, 1)).size() != 1)
            qFatal("the missed call did not ring");
        QTest::qWait(1000);
        const IdleLoads loads = idleLoads(peers, windowMs);
        state.SetIterationTime(windowMs / 1000.0);
        reportIdle(state, loads);
        state.counters["free_lines"] = peers.freeLines();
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

// The bare engine with the first `steps` of the softphone's tuning applied, in a process of its
// own: started on a UDP port, left idle for 3 s with iterate() at the idle period of the step.
// Prints "rss_MB wakeups_per_s threads".
const char* const tuningSteps[] = {
    "bare",         "no_databases",     "no_video",       "no_chat_friends",
    "three_codecs", "no_media_plugins", "idle_iterate_1s"};
constexpr int tuningStepCount = int(std::size(tuningSteps));

int runTunedCore(int steps) {
    linphone::LoggingService::get()->setLogLevel(linphone::LogLevel::Fatal);
    auto factory = linphone::Factory::get();
    if (steps > 5)
        factory->setMspluginsDir("/nonexistent");
    auto config = factory->createConfigFromString("");
    config->setString("sip", "bind_address", "127.0.0.1");
    if (steps > 1) {
        config->setString("storage", "uri", "null");
        config->setString("storage", "call_logs_db_uri", "null");
        config->setString("misc", "zrtp_secrets_file", "null");
    }
    if (steps > 2) {
        config->setInt("video", "capture", 0);
        config->setInt("video", "display", 0);
    }
    auto core = factory->createCoreWithConfig(config, nullptr);
    core->enableAutoIterate(false);
    core->start();
    auto transports = factory->createTransports();
    transports->setUdpPort(-1); // any free port
    transports->setTcpPort(0);
    transports->setTlsPort(0);
    transports->setDtlsPort(0);
    core->setTransports(transports);
    if (steps > 2) {
        auto policy = factory->createVideoActivationPolicy();
        policy->setAutomaticallyInitiate(false);
        policy->setAutomaticallyAccept(false);
        core->setVideoActivationPolicy(policy);
        for (const auto& pt : core->getVideoPayloadTypes())
            pt->enable(false);
    }
    if (steps > 3) {
        core->disableChat(linphone::Reason::NotAcceptable);
        core->enableFriendListSubscription(false);
    }
    if (steps > 4) {
        for (const auto& pt : core->getAudioPayloadTypes()) {
            const std::string name = pt->getMimeType();
            pt->enable(pt->getClockRate() == 8000 &&
                       (name == "PCMA" || name == "PCMU" || name == "GSM"));
        }
        for (const auto& pt : core->getTextPayloadTypes())
            pt->enable(false);
    }
    const int periodMs = steps > 6 ? 1000 : 50;
    const auto idle = [&](int ms) {
        for (int waited = 0; waited < ms; waited += periodMs) {
            core->iterate();
            usleep(periodMs * 1000);
        }
    };
    idle(1000);
    if (core->getTransportsUsed()->getUdpPort() <= 0)
        qFatal("the tuned core is not listening");
    const Usage before = usageOf(getpid());
    idle(3000);
    const Usage after = usageOf(getpid());
    std::printf("%.1f %.2f %d\n", after.rssMb, (after.wakeUps - before.wakeUps) / 3.0,
                int(QDir(QStringLiteral("/proc/self/task")).count()) - 2);
    core->stop();
    return 0;
}

// What each tuning step saves: each step's core in a process of its own, one after another.
void BM_CoreTuningSteps(benchmark::State& state) {
    for (auto _ : state) {
        double previousRss = 0;
        for (int steps = 1; steps <= tuningStepCount; ++steps) {
            // A home of its own, where the bare core keeps its databases.
            QTemporaryDir home;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("HOME", home.path());
            QProcess child;
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--core-steps=%1").arg(steps)});
            if (!child.waitForFinished(20000) || child.exitCode() != 0)
                qFatal("the tuned core of step %d failed", steps);
            const QList<QByteArray> figures =
                child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
            if (figures.size() != 3 || figures[0].toDouble() <= 0)
                qFatal("the tuned core of step %d printed no figures", steps);
            const std::string step = tuningSteps[steps - 1];
            const double rss = figures[0].toDouble();
            state.counters[step + "_rss_MB"] = rss;
            state.counters[step + "_saved_MB"] = steps > 1 ? previousRss - rss : 0;
            state.counters[step + "_wakeups_per_s"] = figures[1].toDouble();
            previousRss = rss;
        }
        state.SetIterationTime(1);
    }
}

} // namespace

BENCHMARK(BM_CoreTuningSteps)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchOffAtSlowRegistrar)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RingBaresip)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RingQuorvin)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RingThroughKamailio)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RingClientAlone)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleRegistered)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodBaresip)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodQuorvin)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleAfterMissedCall)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (argc == 2 && QByteArray(argv[1]).startsWith("--core-steps="))
        return runTunedCore(QByteArray(argv[1]).mid(13).toInt());
    QApplication app(argc, argv);
    if (argc == 2 && QByteArray(argv[1]) == "--without-core") {
        runEventLoop(1000);
        std::printf("%.1f\n", usageOf(getpid()).rssMb);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

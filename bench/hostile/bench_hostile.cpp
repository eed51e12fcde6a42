// The hostile-network harness: the user's Quorvin (qvn_hostile_program) with two colleagues
// (peer services in processes of their own) on loopback, once without load and then under each
// hostile peer of qvn_hostile_peers (a silent LDAPS directory, a silent PostgreSQL server, a
// CardDAV server that sends 50 MB, 1,000 half-open connections to the colleague channel port,
// replayed beacons) and under all of them at once. In each run the user searches (and imports
// the address books), a third colleague starts, a call comes in on the simulated line, then the
// user raises the help alarm; the table gives the longest event-loop stall (while searching and
// ringing, while alarming, and after that until the search's sources, the import and the third
// colleague have ended), the time until the
// caller's contact is shown, the alarm's delivery time to each colleague and the time until the
// third colleague has paired. Every step has a deadline: a step that does not end in time is
// "nicht erreicht", a frozen program is killed.
#include "HostileClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

using namespace qvn::hostile;

namespace {

constexpr int FloodConnections = 1000;
constexpr int GoalStallMs = 50;
constexpr int NewcomerDeadlineMs = 20000;
// the address book's own deadline (the profile's 30 s) and a margin for merging the contacts
constexpr int ImportDeadlineMs = 35000;
// the slowest outside phonebook's deadline (the directory's 2 s) and a margin for its message
constexpr int SearchDeadlineMs = 3000;

// A child process whose output lines are kept with the time they carry (the program's own
// stamp) or, for a peer that prints none, the time they were read.
struct Child {
    QProcess process;
    QList<std::pair<qint64, QString>> lines;

    void start(const QString& program, const QStringList& args, const QProcessEnvironment& env,
               bool stamped) {
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&process, &QProcess::readyReadStandardOutput, &process, [this, stamped] {
            while (process.canReadLine()) {
                const QString line = QString::fromUtf8(process.readLine()).trimmed();
                bool ok = false;
                const qint64 at = line.section(u' ', 0, 0).toLongLong(&ok);
                if (stamped && ok)
                    lines.append({at, line.section(u' ', 1)});
                else
                    lines.append({nowMs(), line});
            }
        });
        process.start(program, args);
    }
    void send(const QByteArray& command) { process.write(command + '\n'); }
    // The first line since `from` (an index into `lines`) that starts with `prefix`.
    std::optional<std::pair<qint64, QString>> find(const QString& prefix,
                                                   qsizetype from = 0) const {
        for (qsizetype i = from; i < lines.size(); ++i)
            if (lines.at(i).second.startsWith(prefix))
                return lines.at(i);
        return std::nullopt;
    }
    void stop() {
        if (process.state() == QProcess::NotRunning)
            return;
        process.kill();
        process.waitForFinished(3000);
    }
    ~Child() { stop(); }
};

// Runs the harness's own event loop until `done` holds or `ms` have passed.
bool waitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

struct Load {
    QString name;
    QStringList phonebooks; // "ldaps", "pg", "carddav"
    bool portScan = false;
    bool replay = false;
};

struct Figures {
    // while the user searches and the call comes in; while the alarm goes out; afterwards,
    // until the search, the import and the third colleague's pairing have ended
    QString stall[3] = {QStringLiteral("nicht gemessen"), QStringLiteral("nicht gemessen"),
                        QStringLiteral("nicht gemessen")};
    QString contact = QStringLiteral("nicht erreicht");
    QStringList alarms{QStringLiteral("nicht erreicht"), QStringLiteral("nicht erreicht")};
    // a third colleague who starts while the load runs
    QString newcomer = QStringLiteral("nicht erreicht");
    QStringList notes;
    bool stallMet = false;
    // the program started with its contact and paired with both colleagues: without that the
    // figures would measure nothing
    bool dataBuilt = false;
};

class Harness {
public:
    Harness() {
        m_program = QStringLiteral(HOSTILE_PROGRAM);
        m_port = quint16(42000 + QCoreApplication::applicationPid() % 9000);
        m_group = QStringLiteral("Last-") + QUuid::createUuid().toString(QUuid::Id128).left(8);
        m_password = QUuid::createUuid().toString(QUuid::Id128);
    }

    bool startPeers() {
        m_peers.start(QStringLiteral(HOSTILE_PEERS), {QString::number(m_port)},
                      QProcessEnvironment::systemEnvironment(), false);
        if (!waitFor([this] { return m_peers.find(QStringLiteral("ready")).has_value(); }, 10000))
            return false;
        for (const char* kind : {"ldaps", "pg", "carddav"})
            m_ports[QLatin1String(kind)] =
                m_peers.find(QLatin1String(kind) + u' ')->second.section(u' ', 1).toInt();
        const QStringList names{QStringLiteral("Kollege, Anton - 21"),
                                QStringLiteral("Kollegin, Berta - 22")};
        for (int i = 0; i < 2; ++i) {
            m_colleagues[i] = std::make_unique<Child>();
            m_colleagues[i]->start(QStringLiteral(PEER_HELPER),
                                   {QString::number(m_port), m_group, m_password, names[i]},
                                   QProcessEnvironment::systemEnvironment(), false);
        }
        return true;
    }

    Figures run(const Load& load) {
        Figures f;
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* sub : {"config", "data", "cache", "programdata", "runtime"})
            QDir().mkpath(home.filePath(QLatin1String(sub)));
        QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("QUORVIN_PROGRAMDATA"),
                   home.filePath(QStringLiteral("programdata")));
        QStringList loads;
        for (const QString& kind : load.phonebooks)
            loads << kind + u'=' + QString::number(m_ports.value(kind));
        Child program;
        program.start(m_program,
                      {m_group, m_password, QString::number(m_port),
                       loads.isEmpty() ? QStringLiteral("-") : loads.join(u',')},
                      env, true);

        // the data it built: the caller's contact is stored, the colleagues paired
        if (!waitFor([&] { return program.find(QStringLiteral("seeded")).has_value(); }, 20000)) {
            f.notes << QStringLiteral("Programm nicht bereit");
            return f;
        }
        if (program.find(QStringLiteral("seeded"))->second != u"seeded 1") {
            f.notes << QStringLiteral("Kontakt fehlt");
            return f;
        }
        if (!waitFor([&] { return program.find(QStringLiteral("listening")).has_value(); },
                     20000)) {
            f.notes << QStringLiteral("Kollegennetz startet nicht");
            return f;
        }
        const int channelPort =
            program.find(QStringLiteral("listening"))->second.section(u' ', 1).toInt();
        if (!waitFor([&] { return pairedNow(program) == 2; }, 30000)) {
            f.notes << QStringLiteral("nur %1 von 2 Kollegen gepaart").arg(pairedNow(program));
            return f;
        }
        f.dataBuilt = true;

        if (load.portScan)
            m_peers.send("flood " + QByteArray::number(channelPort) + ' ' +
                         QByteArray::number(FloodConnections));
        if (load.replay)
            m_peers.send("replay on");
        waitFor([] { return false; }, 1000);

        const qsizetype mark = program.lines.size();
        Child newcomer;
        const qint64 joined = nowMs();
        newcomer.start(
            QStringLiteral(PEER_HELPER),
            {QString::number(m_port), m_group, m_password, QStringLiteral("Neuling, Nina - 23")},
            QProcessEnvironment::systemEnvironment(), false);
        program.send("stall-reset");
        const qint64 searching = nowMs();
        program.send("search " + QByteArrayLiteral("Hostmann"));
        const qint64 importing = nowMs();
        if (load.phonebooks.contains(QStringLiteral("carddav")))
            program.send("import");
        waitFor([] { return false; }, 300);
        QProcess call;
        call.setProcessEnvironment(env);
        const qint64 ringing = nowMs();
        call.start(QStringLiteral(LINESIM),
                   {QStringLiteral("incoming"), QStringLiteral("0"), QStringLiteral("02217654321"),
                    QStringLiteral("H. Hostmann")});
        if (waitFor([&] { return program.find(QStringLiteral("contact"), mark).has_value(); },
                    10000))
            f.contact = ms(program.find(QStringLiteral("contact"), mark)->first - ringing);

        f.stallMet = true;
        f.stall[0] = longestStall(program, f.stallMet);
        program.send("stall-reset");
        qsizetype seen[2] = {m_colleagues[0]->lines.size(), m_colleagues[1]->lines.size()};
        const qint64 alarmed = nowMs();
        program.send("alarm");
        const QString alarm = QStringLiteral("got AlarmState;");
        waitFor(
            [&] {
                return m_colleagues[0]->find(alarm, seen[0]) &&
                       m_colleagues[1]->find(alarm, seen[1]);
            },
            10000);
        for (int i = 0; i < 2; ++i)
            if (const auto got = m_colleagues[i]->find(alarm, seen[i]))
                f.alarms[i] = ms(got->first - alarmed);
        f.stall[1] = longestStall(program, f.stallMet);
        program.send("stall-reset");
        if (waitFor([&] { return program.find(QStringLiteral("paired 3"), mark).has_value(); },
                    int(std::max<qint64>(0, joined + NewcomerDeadlineMs - nowMs()))))
            f.newcomer = ms(program.find(QStringLiteral("paired 3"), mark)->first - joined);
        const auto imported = [&] {
            return program.find(QStringLiteral("imported"), mark);
        };
        if (load.phonebooks.contains(QStringLiteral("carddav")))
            waitFor([&] { return imported().has_value(); },
                    int(std::max<qint64>(0, importing + ImportDeadlineMs - nowMs())));
        waitFor([] { return false; },
                int(std::max<qint64>(0, searching + SearchDeadlineMs - nowMs())));
        f.stall[2] = longestStall(program, f.stallMet);
        newcomer.stop();

        for (qsizetype i = mark; i < program.lines.size(); ++i)
            if (program.lines.at(i).second.startsWith(QLatin1String("message ")))
                f.notes << program.lines.at(i).second.mid(8).left(60);
        if (load.portScan) {
            // "<connected> <dropped at once> <dropped later> <still held>"
            const QStringList scan = askPeers("unflood").split(u' ');
            f.notes << QStringLiteral("Scan: %1 von %2 verbunden, %3 sofort abgewiesen, %4 "
                                      "nach der Frist getrennt, %5 noch gehalten")
                           .arg(scan.value(0), QString::number(FloodConnections), scan.value(1),
                                scan.value(2), scan.value(3));
        }
        if (load.replay)
            f.notes << QStringLiteral("Replay: %1 Beacons").arg(askPeers("replay off"));
        if (load.phonebooks.contains(QStringLiteral("carddav"))) {
            f.notes << (imported()
                            ? QStringLiteral("Import nach %1: %2 Profil(e) gescheitert")
                                  .arg(ms(imported()->first - importing), imported()->second.mid(9))
                            : QStringLiteral("Import nicht beendet"));
            f.notes << QStringLiteral("CardDAV: %1 MB gesendet")
                           .arg(askPeers("sent").toLongLong() / (1024 * 1024));
        }
        call.kill();
        call.waitForFinished(2000);
        program.stop();
        // the colleagues drop the ended program before the next run pairs anew
        waitFor([] { return false; }, 1000);
        return f;
    }

private:
    static QString ms(qint64 value) { return QStringLiteral("%1 ms").arg(value); }
    // The longest stall since the last reset, asked of the program's own watch; `met` stays
    // true only while it is within the goal.
    static QString longestStall(Child& program, bool& met) {
        const qsizetype asked = program.lines.size();
        program.send("stall");
        if (!waitFor([&] { return program.find(QStringLiteral("stall "), asked).has_value(); },
                     3000)) {
            met = false;
            return QStringLiteral("keine Antwort");
        }
        const QString reply = program.find(QStringLiteral("stall "), asked)->second;
        const qint64 longest = reply.section(u' ', 1, 1).toLongLong();
        const qint64 ongoing = reply.section(u' ', 2, 2).toLongLong();
        met = met && longest <= GoalStallMs;
        return ongoing > 1000 ? QStringLiteral("≥ %1 (hängt)").arg(ms(longest)) : ms(longest);
    }
    // The figure the hostile peers answer a command with.
    QString askPeers(const QByteArray& command) {
        const qsizetype asked = m_peers.lines.size();
        m_peers.send(command);
        const QString done = QStringLiteral("done ") + QString::fromUtf8(command) + u' ';
        if (!waitFor([&] { return m_peers.find(done, asked).has_value(); }, 5000))
            return QStringLiteral("?");
        return m_peers.find(done, asked)->second.mid(done.size());
    }
    static int pairedNow(const Child& program) {
        for (qsizetype i = program.lines.size() - 1; i >= 0; --i)
            if (program.lines.at(i).second.startsWith(QLatin1String("paired ")))
                return program.lines.at(i).second.section(u' ', 1).toInt();
        return 0;
    }

    QString m_program;
    quint16 m_port = 0;
    QString m_group;
    QString m_password;
    Child m_peers;
    std::unique_ptr<Child> m_colleagues[2];
    QHash<QString, int> m_ports;
};

QString cell(const QString& text, int width) {
    return text.leftJustified(width, u' ', true);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Harness harness;
    if (!harness.startPeers()) {
        std::fprintf(stderr, "Die feindlichen Gegenstellen starten nicht.\n");
        return 1;
    }
    const QList<Load> loads{
        {QStringLiteral("ohne Last"), {}, false, false},
        {QStringLiteral("LDAPS stumm"), {QStringLiteral("ldaps")}, false, false},
        {QStringLiteral("PostgreSQL stumm"), {QStringLiteral("pg")}, false, false},
        {QStringLiteral("CardDAV 50 MB"), {QStringLiteral("carddav")}, false, false},
        {QStringLiteral("Port-Scan + Beacon-Replay"), {}, true, true},
        {QStringLiteral("alles zugleich"),
         {QStringLiteral("ldaps"), QStringLiteral("pg"), QStringLiteral("carddav")},
         true,
         true}};
    const QStringList only =
        qEnvironmentVariable("QVN_HOSTILE_RUNS").split(u',', Qt::SkipEmptyParts);
    QList<std::pair<QString, Figures>> results;
    for (int i = 0; i < loads.size(); ++i) {
        if (!only.isEmpty() && !only.contains(QString::number(i)))
            continue;
        std::fprintf(stderr, "== %s\n", qPrintable(loads[i].name));
        results.append({loads[i].name, harness.run(loads[i])});
    }
    std::printf("\n%s| %s| %s| %s| %s| %s| %s| %s| %s\n",
                qPrintable(cell(QStringLiteral("Last"), 26)),
                qPrintable(cell(QStringLiteral("Blockade Suche+Ruf"), 19)),
                qPrintable(cell(QStringLiteral("Blockade Alarm"), 19)),
                qPrintable(cell(QStringLiteral("Blockade danach"), 19)),
                qPrintable(cell(QStringLiteral("Kontakt gezeigt"), 16)),
                qPrintable(cell(QStringLiteral("Alarm Kollege 1"), 16)),
                qPrintable(cell(QStringLiteral("Alarm Kollege 2"), 16)),
                qPrintable(cell(QStringLiteral("neu gepaart"), 15)), "Hinweise");
    bool allMet = true;
    bool allBuilt = true;
    for (const auto& [name, f] : results) {
        allMet = allMet && f.stallMet;
        allBuilt = allBuilt && f.dataBuilt;
        std::printf("%s| %s| %s| %s| %s| %s| %s| %s| %s\n", qPrintable(cell(name, 26)),
                    qPrintable(cell(f.stall[0], 19)), qPrintable(cell(f.stall[1], 19)),
                    qPrintable(cell(f.stall[2], 19)), qPrintable(cell(f.contact, 16)),
                    qPrintable(cell(f.alarms[0], 16)), qPrintable(cell(f.alarms[1], 16)),
                    qPrintable(cell(f.newcomer, 15)),
                    qPrintable(f.notes.join(QStringLiteral("; "))));
    }
    std::printf("Ziel: längste Blockade ≤ %d ms in jeder Zeile: %s\n", GoalStallMs,
                allMet ? "erreicht" : "nicht erreicht");
    if (!allBuilt)
        std::printf("Mindestens ein Lauf kam nicht bis zur Messung (siehe Hinweise).\n");
    return allBuilt ? 0 : 1;
}

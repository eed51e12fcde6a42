// Three real Quorvin processes, each with its own home, on the loopback adapter: each asks at
// start for the group password it could not keep (no credential store), then they discover
// and pair (every colleague table names the other two), a peer service with a wrong password
// never pairs, the help alarm raised with the alarm key reaches the other two, one confirms and
// one refuses, the log rows are on both sides; a call ringing on one member's simulated line
// reaches the others as its call state (a colleague with the pop-up right gets the call window
// up), chat messages holding ";" arrive whole in both directions, and a member killed with
// SIGKILL leaves the others' tables.
#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>
#include <csignal>
#include <optional>

namespace {

struct Member {
    QString identity;
    QString home;
    QProcess process;
    QString connection;

    QString dbFile() const { return home + QStringLiteral("/Holmbrek/DbQVN.sqlite"); }

    // Rows of one query on the member's own database, each row's fields joined by "|".
    QStringList rows(const QString& sql) {
        if (connection.isEmpty()) {
            connection = QUuid::createUuid().toString();
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(dbFile());
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
        }
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        if (!QFile::exists(dbFile()) || !db.open())
            return {};
        QSqlQuery q(db);
        QStringList result;
        if (!q.exec(sql))
            return {};
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < q.record().count(); ++i)
                fields << q.value(i).toString();
            result << fields.join(QLatin1Char('|'));
        }
        return result;
    }
    QStringList pairedColleagues() {
        QStringList r = rows(QStringLiteral(
            "SELECT ManagerText FROM QVNTether WHERE Identifier IS NOT NULL AND Identifier <> ''"));
        r.sort();
        return r;
    }
    QStringList alarmLog() {
        return rows(QStringLiteral("SELECT Typ, Event, Absender, Ziel, Richtung FROM AlarmLog "
                                   "ORDER BY Zeitpunkt"));
    }
};

QString windowOf(qint64 pid, const QString& title) {
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--all"),
                  QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid),
                  QStringLiteral("--name"), title});
    search.waitForFinished(5000);
    return QString::fromLatin1(search.readAllStandardOutput())
        .split(QLatin1Char('\n'))
        .value(0)
        .trimmed();
}

bool xdotool(const QStringList& args) {
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

// A plain peer with the group's password beside the members: what it receives shows what a
// member sent, and it sends what the test tells it.
struct Observer {
    QProcess process;
    QString received;

    bool got(const QString& line) {
        received += QString::fromUtf8(process.readAllStandardOutput());
        return received.split(QLatin1Char('\n')).contains(QStringLiteral("got ") + line);
    }
    void send(const QString& to, const QString& description, const QString& value) {
        process.write(QStringLiteral("send %1\t%2\t%3\n").arg(to, description, value).toUtf8());
    }
};

// Runs qvn-linesim against the member whose runtime folder this is; gives its output, none
// when it fails.
std::optional<QString> lineSim(const QString& home, const QStringList& args) {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(QVN_LINESIM_BIN), args);
    if (!tool.waitForFinished(10000) || tool.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

} // namespace

class TstColleagueNetwork : public QObject {
    Q_OBJECT
    QTemporaryDir root;
    quint16 port = quint16(40000 + QCoreApplication::applicationPid() % 20000);
    QString group = QStringLiteral("Netz-") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    std::vector<std::unique_ptr<Member>> members;
    const QString password = QStringLiteral("Netz-geheim");

    // The member asks for the group password at start; the user types it. On a busy machine
    // the box may take the keys only a moment after it has the focus: it is typed again.
    void enterPassword(Member& m) {
        const QString title = QStringLiteral("^Tethering$");
        QString box;
        QTRY_VERIFY_WITH_TIMEOUT(!(box = windowOf(m.process.processId(), title)).isEmpty(), 60000);
        const auto closed = [&] {
            return windowOf(m.process.processId(), title).isEmpty();
        };
        for (int attempt = 0; attempt < 3 && !closed(); ++attempt) {
            QTest::qWaitFor(
                [&] {
                    return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), box});
                },
                5000);
            QTest::qWait(300);
            QVERIFY(xdotool(
                {QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")}));
            QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("--delay"),
                             QStringLiteral("20"), password}));
            QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
            QTest::qWaitFor(closed, 3000);
        }
        QVERIFY(closed());
    }

    void start(const QString& name, const QString& vorname, const QString& extension,
               int alarmKey) {
        auto m = std::make_unique<Member>();
        m->identity = name + QStringLiteral(", ") + vorname + QStringLiteral(" - ") + extension;
        m->home = root.filePath(extension);
        for (const char* sub : {"/.config/Holmbrek", "/programdata", "/runtime", "/Holmbrek"})
            QVERIFY(QDir().mkpath(m->home + QLatin1String(sub)));
        QFile::setPermissions(m->home + QStringLiteral("/runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile conf(m->home + QStringLiteral("/.config/Holmbrek/Quorvin.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write(
            QStringLiteral(
                "[Main]\nCBDeviceSteuerung\\ItemIndex=0\nCBTapiLine\\ItemIndex=0\n"
                "[Settings]\nCBFirstStartup\\Checked=false\nEdiDirectoryDB\\Text=%1/Holmbrek\n"
                "RGDirectoryDB\\ItemIndex=1\nEdiAlarmKeyStore\\Text=%2\n"
                "CBRunMinimized\\Checked=true\n"
                "[LocalSettings]\nCBTethering\\Checked=true\nCBTethAlarmierung\\Checked=true\n"
                "EdiTethGruppe\\Text=%3\nEdiTethName\\Text=%4\nEdiTethVorname\\Text=%5\n"
                "EdiTethNumber\\Text=%6\nEdiTethPort\\Text=%7\nEdiTethAdapter\\Text=lo\n")
                .arg(m->home)
                .arg(alarmKey)
                .arg(group, name, vorname, extension)
                .arg(port)
                .toUtf8());
        conf.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m->home);
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        env.remove(QStringLiteral("XDG_DATA_HOME"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m->home + QStringLiteral("/runtime"));
        env.insert(QStringLiteral("QUORVIN_PROGRAMDATA"), m->home + QStringLiteral("/programdata"));
        m->process.setProcessEnvironment(env);
        m->process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m->process.start(QStringLiteral(QUORVIN_BIN));
        QVERIFY(m->process.waitForStarted());
        members.push_back(std::move(m));
    }

private Q_SLOTS:
    void cleanupTestCase() {
        for (auto& m : members) {
            if (m->process.state() == QProcess::Running) {
                ::kill(pid_t(m->process.processId()), SIGTERM);
                if (!m->process.waitForFinished(15000))
                    m->process.kill();
            }
        }
    }

    void threeMembersPairAlarmAndLoseOne() {
        start(QStringLiteral("Berg"), QStringLiteral("Anna"), QStringLiteral("11"), 122);
        start(QStringLiteral("Cramer"), QStringLiteral("Bert"), QStringLiteral("12"), 113);
        start(QStringLiteral("Dorn"), QStringLiteral("Carla"), QStringLiteral("13"), 114);
        Member& anna = *members[0];
        Member& bert = *members[1];
        Member& carla = *members[2];
        for (Member* m : {&anna, &bert, &carla})
            enterPassword(*m);

        // An outsider in the same group with another password.
        QProcess intruder;
        intruder.start(QStringLiteral(PEER_HELPER),
                       {QString::number(port), group, QStringLiteral("falsch"),
                        QStringLiteral("Eck, Emil - 14")});
        QVERIFY(intruder.waitForStarted());

        QTRY_COMPARE_WITH_TIMEOUT(anna.pairedColleagues(),
                                  (QStringList{bert.identity, carla.identity}), 40000);
        QTRY_COMPARE_WITH_TIMEOUT(bert.pairedColleagues(),
                                  (QStringList{anna.identity, carla.identity}), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(carla.pairedColleagues(),
                                  (QStringList{anna.identity, bert.identity}), 10000);
        for (Member* m : {&anna, &bert, &carla})
            QVERIFY(m->rows(QStringLiteral("SELECT 1 FROM QVNTether WHERE ManagerText LIKE 'Eck%'"))
                        .isEmpty());
        intruder.kill();
        intruder.waitForFinished();

        // Anna's alarm key (F11) raises the help alarm.
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("F11")}));
        const QString title = QStringLiteral("Achtung! Hilfe - Alarm");
        QString bertWindow, carlaWindow;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(bertWindow = windowOf(bert.process.processId(), title)).isEmpty(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(
            !(carlaWindow = windowOf(carla.process.processId(), title)).isEmpty(), 5000);
        QVERIFY2(windowOf(anna.process.processId(), title).isEmpty(),
                 qPrintable(windowOf(anna.process.processId(), title)));

        // Bert confirms with the button, Carla closes the window unconfirmed.
        // No window manager runs: focus the window directly, then type.
        QVERIFY(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), bertWindow}));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("space")}));
        QVERIFY(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), carlaWindow}));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));

        const QString a = anna.identity, b = bert.identity, c = carla.identity;
        QTRY_COMPARE_WITH_TIMEOUT(anna.alarmLog().size(), 4, 10000);
        QStringList annaLog = anna.alarmLog();
        // One row per recipient, in the order they paired.
        QVERIFY(
            annaLog.mid(0, 2).contains(QStringLiteral("Hilfe|Aktiviert|%1|%2|Gesendet").arg(a, b)));
        QVERIFY(
            annaLog.mid(0, 2).contains(QStringLiteral("Hilfe|Aktiviert|%1|%2|Gesendet").arg(a, c)));
        QVERIFY(annaLog.contains(QStringLiteral("Hilfe|Bestätigt|%1|%2|Empfangen").arg(b, a)));
        QVERIFY(annaLog.contains(QStringLiteral("Hilfe|Abgelehnt|%1|%2|Empfangen").arg(c, a)));
        QCOMPARE(bert.alarmLog(),
                 (QStringList{QStringLiteral("Hilfe|Aktiviert|%1|%2|Empfangen").arg(a, b),
                              QStringLiteral("Hilfe|Bestätigt|%1|%2|Gesendet").arg(b, a)}));
        QCOMPARE(carla.alarmLog(),
                 (QStringList{QStringLiteral("Hilfe|Aktiviert|%1|%2|Empfangen").arg(a, c),
                              QStringLiteral("Hilfe|Abgelehnt|%1|%2|Gesendet").arg(c, a)}));

        // A plain peer with the group password joins and watches what the members send.
        Observer emil;
        const QString e = QStringLiteral("Eck, Emil - 14");
        emil.process.start(QStringLiteral(PEER_HELPER),
                           {QString::number(port), group, password, e});
        QVERIFY(emil.process.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(anna.pairedColleagues(), (QStringList{b, c, e}), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(bert.pairedColleagues(), (QStringList{a, c, e}), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(carla.pairedColleagues(), (QStringList{a, b, e}), 10000);

        // Carla wants her window up when Anna's phone rings; Bert keeps the default.
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                        QStringLiteral("carla-rights"));
            db.setDatabaseName(carla.dbFile());
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.prepare(
                QStringLiteral("UPDATE QVNTether SET CallPopup = 'T' WHERE ManagerText = :T")));
            q.bindValue(QStringLiteral(":T"), a);
            QVERIFY(q.exec());
            QCOMPARE(q.numRowsAffected(), 1);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("carla-rights"));
        const QString callWindow = QStringLiteral("^Quorvin$");
        QVERIFY(windowOf(carla.process.processId(), callWindow).isEmpty());
        QVERIFY(windowOf(bert.process.processId(), callWindow).isEmpty());

        // A call rings on Anna's simulated line; the caller's name holds ";".
        const QString callId =
            lineSim(anna.home, {QStringLiteral("incoming"), QStringLiteral("0"),
                                QStringLiteral("022112345"), QStringLiteral("Zeus; Verlag")})
                .value_or(QString());
        QVERIFY(!callId.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(emil.got(QStringLiteral("CallState;%1|CALL;Zeus; Verlag").arg(a)),
                                 10000);
        // Carla took the state word from its field and runs her pop-up; Bert has no right to it.
        QTRY_VERIFY_WITH_TIMEOUT(!windowOf(carla.process.processId(), callWindow).isEmpty(), 10000);
        QVERIFY(windowOf(bert.process.processId(), callWindow).isEmpty());
        QVERIFY(lineSim(anna.home, {QStringLiteral("hangup"), callId}));
        QTRY_VERIFY_WITH_TIMEOUT(emil.got(QStringLiteral("CallState;%1|DISCONNECT;0").arg(a)),
                                 10000);

        // Chat: Emil writes to Bert, whose chat window opens; Bert's answer arrives whole.
        emil.send(b, QStringLiteral("Chat;") + e, QStringLiteral("Treffen; um 10 Uhr"));
        QString chats;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(chats = windowOf(bert.process.processId(), QStringLiteral("^Chats"))).isEmpty(),
            10000);
        // On a busy machine the window may take the keys only a moment after it has the focus:
        // what it did not take is typed again.
        const QString answer = QStringLiteral("Chat;%1|Gut; bis gleich").arg(b);
        for (int attempt = 0; attempt < 3 && !emil.got(answer); ++attempt) {
            // a window found by its title may not be mapped yet: it takes the focus once it is
            QTest::qWaitFor(
                [&] {
                    return xdotool(
                        {QStringLiteral("windowfocus"), QStringLiteral("--sync"), chats});
                },
                5000);
            QTest::qWait(500);
            QVERIFY(xdotool(
                {QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")}));
            QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("--delay"),
                             QStringLiteral("20"), QStringLiteral("Gut; bis gleich")}));
            QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
            QTest::qWaitFor([&] { return emil.got(answer); }, 5000);
        }
        QVERIFY(emil.got(answer));
        emil.process.kill();
        emil.process.waitForFinished();
        QTRY_COMPARE_WITH_TIMEOUT(anna.pairedColleagues(), (QStringList{b, c}), 15000);

        // Carla's program is killed: the others drop her.
        ::kill(pid_t(carla.process.processId()), SIGKILL);
        carla.process.waitForFinished(5000);
        QTRY_COMPARE_WITH_TIMEOUT(anna.pairedColleagues(), QStringList{b}, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(bert.pairedColleagues(), QStringList{a}, 5000);
    }
};

QTEST_GUILESS_MAIN(TstColleagueNetwork)
#include "tst_colleaguenetwork.moc"

#include "FakeNotificationService.h"
#include "KdeShortcutService.h"
#include "StoredTapiDevice.h"
#include "WestonSession.h"
#include "app/ExitCodes.h"
#include "telephony/line/LineTypes.h"
#include "telephony/linesim/LineSimControl.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace qvn;

namespace {
struct Run {
    int exitCode = -1;
    QString stderrText;
};

QString lineSim(const QStringList& command) {
    try {
        return sendLineSimCommand(command, 1000).output;
    } catch (const std::exception&) {
        return {};
    }
}
} // namespace

// Quorvin on a Wayland session: `quorvin --dial-selection`, as a desktop shortcut runs it, reads
// the text a Wayland client offers through the compositor and the running copy dials it; an
// incoming call is shown as a notification with "Annehmen" also over the open call window.
class TstWaylandSession : public QObject {
    Q_OBJECT
    std::unique_ptr<test::WestonSession> session;

    // The program on the session's Wayland display, on the simulated line; with `busAddress`, on
    // that session bus.
    void startProgram(QProcess& program, const QString& busAddress = {}) {
        QProcessEnvironment env = session->environment();
        if (!busAddress.isEmpty())
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        test::storeTapiDevice();
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(QUORVIN_BIN));
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(lineSim({"lines"}).contains(QStringLiteral("\topen")), 30000);
    }
    void endProgram(QProcess& program) {
        ::kill(pid_t(program.processId()), SIGTERM);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitCode(), 0);
    }

    Run dialSelection(const QString& path = {}) const {
        QProcessEnvironment env = session->environment();
        if (!path.isEmpty())
            env.insert(QStringLiteral("PATH"), path);
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(QUORVIN_BIN), {QStringLiteral("--dial-selection")});
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
            return {-1, QStringLiteral("did not end")};
        return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError())};
    }
    void copy(const QString& text) const {
        QCOMPARE(session->runClient(QStringLiteral("wl-copy"), {QStringLiteral("--"), text}), 0);
    }

private Q_SLOTS:
    // A compositor of its own for each case: what one case copied is not seen by the next.
    void init() {
        session = std::make_unique<test::WestonSession>();
        QVERIFY2(session->start(), qPrintable(session->problem()));
    }
    void cleanup() { session.reset(); }

    void selectionThatCannotBeDialedIsSaid_data() {
        QTest::addColumn<QString>("copied"); // empty: nothing copied
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        QTest::newRow("nothing selected or copied")
            << QString() << exitcode::NoSelection
            << QStringLiteral("Es ist nichts ausgewählt und die Zwischenablage ist leer");
        QTest::newRow("only blanks and line ends")
            << QStringLiteral(" \n\t ") << exitcode::NoSelection
            << QStringLiteral("Es ist nichts ausgewählt");
        QTest::newRow("a turned-around text")
            << QStringLiteral("0221\u202E4711") << exitcode::LinkRefused
            << QStringLiteral("Steuerzeichen");
        QTest::newRow("a number, but no copy runs")
            << QStringLiteral("0221 4711") << exitcode::HandOverLost
            << QStringLiteral("Quorvin läuft nicht; es wurde nichts gewählt.");
    }
    void selectionThatCannotBeDialedIsSaid() {
        QFETCH(QString, copied);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        if (!copied.isEmpty())
            copy(copied);
        const Run run = dialSelection();
        QVERIFY2(run.stderrText.contains(said), qPrintable(run.stderrText));
        QCOMPARE(run.exitCode, exitCode);
    }

    // A selection that cannot be read is said, and the command does not wait for it longer than
    // its bound.
    void unreadableSelectionIsSaid_data() {
        QTest::addColumn<QByteArray>("fakeWlPaste"); // empty: none on the path
        QTest::addColumn<QString>("said");
        QTest::newRow("wl-clipboard missing") << QByteArray() << "nicht installiert";
        QTest::newRow("offering program never sends")
            << QByteArray("#!/bin/sh\nexec /usr/bin/sleep 60\n") << "nicht rechtzeitig";
        QTest::newRow("more than 64 KiB")
            << QByteArray("#!/bin/sh\n/usr/bin/head -c 200000 /dev/zero | /usr/bin/tr '\\0' 7\n")
            << "zu lang";
    }
    void unreadableSelectionIsSaid() {
        QFETCH(QByteArray, fakeWlPaste);
        QFETCH(QString, said);
        QTemporaryDir bin;
        if (!fakeWlPaste.isEmpty()) {
            QFile tool(bin.filePath(QStringLiteral("wl-paste")));
            QVERIFY(tool.open(QIODevice::WriteOnly));
            tool.write(fakeWlPaste);
            tool.close();
            tool.setPermissions(tool.permissions() | QFileDevice::ExeOwner);
        }
        // nothing else on the path: the real wl-paste is in /usr/bin
        const Run run = dialSelection(bin.path());
        QVERIFY2(run.stderrText.contains(said), qPrintable(run.stderrText));
        QCOMPARE(run.exitCode, exitcode::NoSelection);
    }

    // weston offers no primary selection: the clipboard is read instead. A text over two lines
    // (a table row) is one number, and a label in front is no link.
    void copiedTextIsDialedByTheRunningCopy() {
        QProcess program;
        startProgram(program);

        copy(QStringLiteral("Telefon: +49 221\n1234567"));
        const Run run = dialSelection();
        QVERIFY2(run.exitCode == 0, qPrintable(run.stderrText));
        // dialed on the line in its dial form: outside-line digit, national prefix, number
        QTRY_VERIFY_WITH_TIMEOUT(lineSim({"calls"}).contains(QStringLiteral("002211234567")),
                                 20000);
        endProgram(program);
    }

    // On Plasma the program gives its dial key to kglobalaccel; its press dials the selection.
    void keyOfKdesServiceDialsTheSelection() {
        test::KdeShortcutService kde;
        const QString problem = kde.start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QProcess program;
        startProgram(program, kde.busAddress());

        copy(QStringLiteral("0221 7654321"));
        // the key is registered without an answer awaited: press until it is there
        QTRY_VERIFY_WITH_TIMEOUT((QProcess::execute(QStringLiteral("xdotool"), {"key", "F8"}),
                                  lineSim({"calls"}).contains(QStringLiteral("002217654321"))),
                                 20000);
        endProgram(program);
    }

    // The call window is open (it cannot keep itself on top here): the notification comes all
    // the same, and its "Annehmen" answers the call.
    void incomingCallIsNotifiedAndAnsweredOverTheOpenWindow() {
        test::FakeNotificationService notifications;
        const QString problem = notifications.start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QProcess program;
        startProgram(program, notifications.busAddress());

        const QString call = lineSim({"incoming", "0", "4711", "Anna Berg"}).trimmed();
        QTRY_COMPARE_WITH_TIMEOUT(notifications.shown.size(), 1, 20000);
        QCOMPARE(notifications.shown.first().summary, QStringLiteral("Anruf von Anna Berg"));
        QCOMPARE(notifications.shown.first().actions, (QStringList{"answer", "Annehmen"}));
        QTest::qWait(300); // the notification's id has come back to the program
        notifications.invoke(notifications.nextId, QStringLiteral("answer"));
        const QString connected = call + QLatin1Char('\t');
        QTRY_VERIFY_WITH_TIMEOUT(
            lineSim({"calls"}).contains(callStateText(linecallstate::Connected)), 20000);
        QVERIFY(lineSim({"calls"}).startsWith(connected));
        endProgram(program);
    }
};

QTEST_GUILESS_MAIN(TstWaylandSession)
#include "tst_waylandsession.moc"

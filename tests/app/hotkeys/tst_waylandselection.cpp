#include "StoredTapiDevice.h"
#include "WestonSession.h"
#include "app/ExitCodes.h"
#include "telephony/linesim/LineSimControl.h"

#include <QProcess>
#include <QTest>

#include <csignal>

using namespace qvn;

namespace {
struct Run {
    int exitCode = -1;
    QString stderrText;
};

QString lineSim(const QString& command) {
    try {
        return sendLineSimCommand({command}, 1000).output;
    } catch (const std::exception&) {
        return {};
    }
}
} // namespace

// `quorvin --dial-selection` on a Wayland session, as a desktop shortcut runs it: the text a
// Wayland client offers is read through the compositor and dialed by the running copy.
class TstWaylandSelection : public QObject {
    Q_OBJECT
    std::unique_ptr<test::WestonSession> session;

    Run dialSelection() const {
        QProcess process;
        process.setProcessEnvironment(session->environment());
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

    // weston offers no primary selection: the clipboard is read instead. A text over two lines
    // (a table row) is one number.
    void copiedTextIsDialedByTheRunningCopy() {
        test::storeTapiDevice();
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.setProcessEnvironment(session->environment());
        program.start(QStringLiteral(QUORVIN_BIN));
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(lineSim("lines").contains(QStringLiteral("\topen")), 30000);

        copy(QStringLiteral("+49 221\n1234567"));
        const Run run = dialSelection();
        QVERIFY2(run.exitCode == 0, qPrintable(run.stderrText));
        // dialed on the line in its dial form: outside-line digit, national prefix, number
        QTRY_VERIFY_WITH_TIMEOUT(lineSim("calls").contains(QStringLiteral("002211234567")), 20000);

        ::kill(pid_t(program.processId()), SIGTERM);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TstWaylandSelection)
#include "tst_waylandselection.moc"

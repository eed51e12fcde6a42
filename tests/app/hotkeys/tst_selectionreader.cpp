/*
 * Runs the selection reader, the global dial key and the --dial-selection command against real X
 * clients on an X11 display. Helper processes play the other programs: one kind owns PRIMARY, the
 * other holds the focus and answers Ctrl+C by filling the clipboard. Each reports its events on
 * stdout, and the tests compare those reports with the text the reader returned. PRIMARY and the
 * clipboard are shared by the whole display, so both are reset before every case, and a peer must
 * report "ready" before anything is read or typed.
 */
#include "app/SingleInstance.h"
#include "app/hotkeys/GlobalHotkeys.h"
#include "app/hotkeys/SelectionReader.h"
#include "app/hotkeys/TerminalWindows.h"

#include "X11TestClient.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <X11/keysym.h>
#include <memory>

using namespace qvn;
using qvn::test::X11TestClient;

namespace {

// On the clipboard before every case. It differs from each text a peer offers, so getting it back
// proves that the reader fell back to the old clipboard content.
const QString Previous = QStringLiteral("vorher 0711 999");

// Another program on the desktop, run as qvn_x11_peer; its report lines are collected.
class Peer {
public:
    Peer(const QStringList& args, const QString& resourceName = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!resourceName.isEmpty())
            env.insert(QStringLiteral("RESOURCE_NAME"), resourceName);
        process.setProcessEnvironment(env);
        // Only stderr is passed through; stdout stays readable here because it carries the report
        // lines.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(QVN_X11_PEER), args);
    }
    // A peer stays in its event loop until it is killed. Waiting for its end also makes sure that
    // its window and its selection are gone before the next case starts.
    ~Peer() {
        process.kill();
        process.waitForFinished();
    }
    // Meant to be polled: it takes the complete lines already buffered, then waits up to 10 ms for
    // more, which the next call picks up. Lines are never dropped, so a report once seen is found
    // by every later call.
    const QStringList& lines() {
        while (process.canReadLine())
            collected << QString::fromUtf8(process.readLine()).trimmed();
        process.waitForReadyRead(10);
        return collected;
    }

private:
    QProcess process;
    QStringList collected;
};

} // namespace

class TstSelectionReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void primaryFromAnotherClientWinsWithoutCopyShortcut();
    void copyShortcutPath_data();
    void copyShortcutPath();
    void dialKeyPressedWithXdotool_data();
    void dialKeyPressedWithXdotool();
    void terminalClasses_data();
    void terminalClasses();
    void dialSelectionCommandHandsThePrimaryToTheRunningCopy();

private:
    // Types a marker key into the focused peer and waits until it arrives: every key sent
    // before it has then arrived as well.
    void typeMarker(Peer& peer);

    std::unique_ptr<X11TestClient> other;
    std::unique_ptr<SelectionReader> reader;
};

void TstSelectionReader::initTestCase() {
    // PRIMARY and the peers' key events need an X server, so another Qt platform fails here at
    // once. After a failure in this function QtTest runs none of the cases, so they can use both
    // pointers unchecked.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    other = std::make_unique<X11TestClient>();
    QVERIFY(other->isValid());
    reader = SelectionReader::create();
}

void TstSelectionReader::init() {
    // Runs before each data row too. A PRIMARY left set would win over the copy path that most
    // rows are about.
    other->clearPrimary();
    QGuiApplication::clipboard()->setText(Previous);
}

// Makes "no copy arrived" a sound check: without the marker it could pass merely because the
// Ctrl+C was still on its way. It works once per peer, since "key x" stays in the collected lines.
void TstSelectionReader::typeMarker(Peer& peer) {
    other->tap(XK_x);
    QTRY_VERIFY(peer.lines().contains(QStringLiteral("key x")));
}

void TstSelectionReader::primaryFromAnotherClientWinsWithoutCopyShortcut() {
    // The focused window would copy "kopiert", so a needless Ctrl+C would show both in its report
    // and on the clipboard.
    Peer copier({QStringLiteral("copier"), QStringLiteral("kopiert")});
    QTRY_VERIFY(copier.lines().contains(QStringLiteral("ready")));
    Peer selection({QStringLiteral("primary"), QStringLiteral("+49 (0) 2234 567-89")});
    QTRY_VERIFY(selection.lines().contains(QStringLiteral("ready")));

    QCOMPARE(reader->selectedText(), QStringLiteral("+49 (0) 2234 567-89"));

    typeMarker(copier);
    QVERIFY(!copier.lines().contains(QStringLiteral("copy")));
    QCOMPARE(QGuiApplication::clipboard()->text(), Previous);
}

void TstSelectionReader::copyShortcutPath_data() {
    QTest::addColumn<QString>("resourceName");
    QTest::addColumn<QString>("copyText");
    QTest::addColumn<bool>("getsCopyShortcut");
    QTest::addColumn<QString>("result");
    QTest::newRow("window copies its selection")
        << "qvn_x11_peer"
        << "+49 (0) 2234 567-89" << true << "+49 (0) 2234 567-89";
    // With an empty text the peer still reports "copy" but leaves the clipboard alone, so the
    // reader has to return what was there before.
    QTest::newRow("nothing selected: previous clipboard") << "qvn_x11_peer"
                                                          << "" << true << Previous;
    // In a terminal Ctrl+C interrupts the running program. "kopiert" as the result would mean that
    // the shortcut was sent after all.
    QTest::newRow("xterm gets no Ctrl+C") << "xterm"
                                          << "kopiert" << false << Previous;
    QTest::newRow("gnome-terminal gets no Ctrl+C") << "gnome-terminal-server"
                                                   << "kopiert" << false << Previous;
}

void TstSelectionReader::copyShortcutPath() {
    QFETCH(QString, resourceName);
    QFETCH(QString, copyText);
    QFETCH(bool, getsCopyShortcut);
    QFETCH(QString, result);
    Peer copier({QStringLiteral("copier"), copyText}, resourceName);
    QTRY_VERIFY(copier.lines().contains(QStringLiteral("ready")));

    QCOMPARE(reader->selectedText(), result);

    typeMarker(copier);
    QCOMPARE(copier.lines().contains(QStringLiteral("copy")), getsCopyShortcut);
}

void TstSelectionReader::dialKeyPressedWithXdotool_data() {
    QTest::addColumn<bool>("inPrimary");
    QTest::newRow("selection in PRIMARY") << true;
    QTest::newRow("selection copied with Ctrl+C") << false;
}

// The hotkey road as the controller drives it: a real F8 press of another client, the
// selection read once the key is released.
void TstSelectionReader::dialKeyPressedWithXdotool() {
    QFETCH(bool, inPrimary);
    const QString number = QStringLiteral("+49 (0) 2234 567-89");
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is not installed");
    Peer copier({QStringLiteral("copier"), inPrimary ? QString() : number});
    QTRY_VERIFY(copier.lines().contains(QStringLiteral("ready")));
    // Declared outside the block because the owner of PRIMARY must live until the key press has
    // been handled.
    std::unique_ptr<Peer> selection;
    if (inPrimary) {
        selection = std::make_unique<Peer>(QStringList{QStringLiteral("primary"), number});
        QTRY_VERIFY(selection->lines().contains(QStringLiteral("ready")));
    }

    auto hotkeys = GlobalHotkeys::create();
    QVERIFY(hotkeys->registerKey(1223123123, 119));
    QStringList dialed;
    connect(hotkeys.get(), &GlobalHotkeys::activated, this,
            [&] { dialed << reader->selectedText(); });
    // Blocks until xdotool has ended; the activation is then handled while the next check runs the
    // event loop. Comparing the whole list also catches a press that dials twice.
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {"key", "F8"}), 0);

    QTRY_COMPARE(dialed, QStringList{number});
    typeMarker(copier);
    QCOMPARE(copier.lines().contains(QStringLiteral("copy")), !inPrimary);
}

void TstSelectionReader::terminalClasses_data() {
    QTest::addColumn<QString>("instance");
    QTest::addColumn<QString>("className");
    QTest::addColumn<bool>("terminal");
    QTest::newRow("xterm") << "xterm"
                           << "XTerm" << true;
    QTest::newRow("gnome-terminal") << "gnome-terminal-server"
                                    << "Gnome-terminal" << true;
    QTest::newRow("konsole") << "konsole"
                             << "konsole" << true;
    // The instance name "main" says nothing, so the class alone must be enough.
    QTest::newRow("class only") << "main"
                                << "Alacritty" << true;
    QTest::newRow("kitty") << "kitty"
                           << "kitty" << true;
    QTest::newRow("browser") << "Navigator"
                             << "firefox-esr" << false;
    QTest::newRow("editor") << "kate"
                            << "kate" << false;
    // Guards against matching on a mere part of a name: both strings contain "term", yet this is
    // no terminal.
    QTest::newRow("name contains term") << "terminal-notes"
                                        << "Termplan" << false;
    QTest::newRow("no WM_CLASS") << ""
                                 << "" << false;
}

void TstSelectionReader::terminalClasses() {
    QFETCH(QString, instance);
    QFETCH(QString, className);
    QFETCH(bool, terminal);
    QCOMPARE(isTerminalWindowClass(instance, className), terminal);
}

// `quorvin --dial-selection` on an X11 session, as a desktop shortcut runs it: the selection
// of another program reaches the running copy (here: this test) through the hand-over.
void TstSelectionReader::dialSelectionCommandHandsThePrimaryToTheRunningCopy() {
    SingleInstance running;
    // The test must be primary and listening before the command starts, or the command finds no
    // running copy to hand the number to.
    QVERIFY(running.tryBecomePrimary());
    QVERIFY(running.listen());
    QSignalSpy dialed(&running, &SingleInstance::dialRequested);
    Peer selection({QStringLiteral("primary"), QStringLiteral("0221 / 123 45 67")});
    QTRY_VERIFY(selection.lines().contains(QStringLiteral("ready")));

    QProcess command;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Fixes the session type, whatever the environment of the test run says.
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("x11"));
    command.setProcessEnvironment(env);
    command.setProcessChannelMode(QProcess::ForwardedChannels);
    command.start(QStringLiteral(QUORVIN_BIN), {QStringLiteral("--dial-selection")});
    // Polls instead of blocking in waitForFinished, so that this process keeps handling events and
    // can take the hand-over while the command is still running.
    QTRY_COMPARE_WITH_TIMEOUT(command.state(), QProcess::NotRunning, 20000);
    QCOMPARE(command.exitCode(), 0);
    QTRY_COMPARE(dialed.size(), 1);
    // The text arrives as it was selected, with blanks and slash: nothing has turned it into a
    // dialable number yet.
    QCOMPARE(dialed.first().first().toString(), QStringLiteral("0221 / 123 45 67"));
}

QTEST_MAIN(TstSelectionReader)
#include "tst_selectionreader.moc"

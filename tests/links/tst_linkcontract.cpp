/*
 * Checks the device links from outside: the actions made for a link kind, the texts of the line
 * words, and what switching to TAPI or STAP does to lines, prompts and the log window. Links ties
 * a DeviceLinks to plain settings values and feeds the reported line names back into them, so a
 * test sets values, calls choose() and reads the outcome. The simulated telephony service comes in
 * through ProviderScope, which has to be declared before Links so that the links are destroyed
 * while the service still exists.
 */
#include "LinkSettingsValues.h"
#include "ScriptedPrompter.h"

#include "links/DeviceLinks.h"
#include "links/LinkDebugWindow.h"
#include "links/stap/TFLinkStap.h"
#include "links/tapi/TFLinkTapi.h"
#include "telephony/line/ThbTapiLine.h"
#include "telephony/linesim/SimulatedTelephonyService.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace qvn;
using namespace qvn::test;

namespace {
// Installs the simulated service as telephony provider for the length of one test. The provider is
// a pointer to the member sim, so the destructor body takes it back before sim is destroyed. It
// sets null and restores no earlier provider, so scopes must not be nested.
struct ProviderScope {
    SimulatedTelephonyService sim;
    explicit ProviderScope(const QStringList& lines)
        : sim(lines) {
        setTelephonyProvider(&sim);
    }
    ~ProviderScope() { setTelephonyProvider(nullptr); }
};

// The device links over settings held as values, the settings window's line list played by
// the values: what the links report lands there.
struct Links {
    // Has to stay above links, which is built over it and must be destroyed first.
    LinkSettingsValues settings;
    DeviceLinks links{settings};
    // Names from the latest tapiLineChoiceDue; still empty means that no choice was asked for.
    QStringList lineChoice;

    Links() {
        // With both waits at 0 the outcome is there when choose() returns: the tests read it at
        // once, without running the event loop.
        links.tapiLineListWaitMs = 0;
        links.tapiLineChangeWaitMs = 0;
        // The line list is hooked up while the link is being announced, so that names listed after
        // that are not missed. A STAP link fails the cast and is left alone. The TAPI link is the
        // context of the inner connection, which therefore ends with it.
        QObject::connect(&links, &DeviceLinks::linkCreated, &links, [this](DeviceLink* link) {
            if (auto* tapi = qobject_cast<TFLinkTapi*>(link))
                QObject::connect(
                    tapi, &TFLinkTapi::linesListed, tapi,
                    [this](const QStringList& names) { settings.showTapiLines(names); });
        });
        QObject::connect(&links, &DeviceLinks::tapiLineChoiceDue, &links,
                         [this](const QStringList& names) {
                             settings.showTapiLines(names);
                             lineChoice = names;
                         });
    }
    // The settings take the choice before the switch, so that links reading them during
    // switchDevice() find the new value.
    void choose(DeviceChoice choice) {
        settings.choice = choice;
        links.switchDevice(choice);
    }
};
} // namespace

class TstLinkContract : public QObject {
    Q_OBJECT
    ScriptedPrompter prompter;

private Q_SLOTS:
    // One prompter serves the whole run. Emptied here, an empty texts() at the end of a test means
    // that this test raised no prompt.
    void init() { prompter.clear(); }
    void actionsCarryTheLinksTexts_data();
    void actionsCarryTheLinksTexts();
    void lineWordsOnTheWire();
    void tapiChosenBeforeAnyLineIsListedAsksForALine();
    void tapiChosenWithListedLinesOpensTheChosenOne();
    void debugLinesReachTheLogWindowOnlyWhileDebugging();
};

void TstLinkContract::actionsCarryTheLinksTexts_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<int>("image");
    // The kind travels as int, so the enum needs no meta-type for QFETCH; the test casts it back.
    const int tapi = int(LinkKind::Tapi), stap = int(LinkKind::Stap), sip = int(LinkKind::Sip);
    QTest::newRow("TAPI call") << tapi << "CallAction"
                               << "Abheben"
                               << "Rufen/Annehmen" << 10;
    QTest::newRow("STAP call") << stap << "CallAction"
                               << "Abheben"
                               << "Verbindung aufbauen" << 10;
    QTest::newRow("SIP call") << sip << "CallAction"
                              << "Abheben"
                              << "Rufen/Auflegen" << 10;
    QTest::newRow("STAP hang up") << stap << "HangUpAction"
                                  << "Auflegen"
                                  << "Verbindung tennen" << 11;
    QTest::newRow("TAPI keypad") << tapi << "KeypadAction"
                                 << "Tatstatur"
                                 << "Tastatur" << 14;
    QTest::newRow("STAP keypad") << stap << "KeypadAction"
                                 << "Tastatur"
                                 << "Tastenfeld" << 14;
    QTest::newRow("SIP keypad") << sip << "KeypadAction"
                                << "Tastatur"
                                << "Tastenfeld anzeigen" << 14;
    QTest::newRow("forwarding") << tapi << "CallForwardAction"
                                << "Rufumltg."
                                << "Rufumleitung" << 15;
    QTest::newRow("pick-up") << sip << "PickupAction"
                             << "Holen"
                             << "Ruf heranholen" << 5;
    QTest::newRow("conference") << tapi << "ConferenceAction"
                                << "Konferenz"
                                << "Konferenz" << 2;
}

// Creates the whole set for the row's kind and picks one action by object name. Texts are compared
// letter for letter, since they differ by kind: the hint of CallAction is "Rufen/Annehmen" for
// TAPI but "Verbindung aufbauen" for STAP.
void TstLinkContract::actionsCarryTheLinksTexts() {
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    QFETCH(int, image);
    QObject owner;
    const QList<QAction*> actions = createLinkActions(&owner, LinkKind(kind));
    QCOMPARE(actions.size(), 9);
    QAction* action = owner.findChild<QAction*>(name);
    QVERIFY(action);
    QCOMPARE(action->text(), caption);
    QCOMPARE(action->toolTip(), hint);
    QCOMPARE(action->property("ImageIndex").toInt(), image);
    // New actions start disabled, as no device is active yet.
    QVERIFY(!action->isEnabled());
}

void TstLinkContract::lineWordsOnTheWire() {
    const QList<std::pair<LineWord, QString>> words{{LineWord::Begin, "BEGIN"},
                                                    {LineWord::Call, "CALL"},
                                                    {LineWord::Connect, "CONNECT"},
                                                    {LineWord::Disconnect, "DISCONNECT"},
                                                    {LineWord::End, "END"}};
    for (const auto& [word, text] : words)
        QCOMPARE(lineWordText(word), text);
}

// The lines are offered for the user to pick one; none opens before.
void TstLinkContract::tapiChosenBeforeAnyLineIsListedAsksForALine() {
    ProviderScope provider(SimulatedTelephonyService::defaultLineNames());
    // The settings hold no line names yet, which is what makes the links ask instead of opening a
    // line.
    Links l;
    QSignalSpy created(&l.links, &DeviceLinks::linkCreated);
    l.choose(DeviceChoice::Tapi);
    QCOMPARE(created.size(), 1);
    QCOMPARE(l.lineChoice, (QStringList{"Nebenstelle 201", "Nebenstelle 202"}));
    QCOMPARE(l.settings.tapiLines, l.lineChoice);
    QVERIFY(!l.links.tapi()->isDeviceActive());

    // The index counts from 0, so 1 selects the second name, "Nebenstelle 202". Setting it opens
    // nothing; changeTapiLine() does.
    l.settings.tapiLine = 1;
    l.links.changeTapiLine();
    QVERIFY(l.links.tapi()->isDeviceActive());
    QCOMPARE(l.links.tapi()->deviceName(), QString("Nebenstelle 202"));
    QCOMPARE(prompter.texts(), QStringList());
}

void TstLinkContract::tapiChosenWithListedLinesOpensTheChosenOne() {
    ProviderScope provider(SimulatedTelephonyService::defaultLineNames());
    Links l;
    // Names and index are in place before the switch, so the line opens within choose() and
    // lineChoice stays empty.
    l.settings.tapiLines = SimulatedTelephonyService::defaultLineNames();
    l.settings.tapiLine = 1;
    l.choose(DeviceChoice::Tapi);
    QVERIFY(l.lineChoice.isEmpty());
    QVERIFY(l.links.tapi()->isDeviceActive());
    QCOMPARE(l.links.tapi()->deviceName(), QString("Nebenstelle 202"));

    // the activation at start-up opens the same line
    l.links.tapi()->DeactivateDevice();
    QWidget callWindow;
    l.links.setCallWindow(&callWindow);
    // wait() comes back after the timeout has been delivered, so slots connected directly to the
    // timer have run by then and the device state can be read.
    QSignalSpy ticked(l.links.TimActivateDevice, &QTimer::timeout);
    l.links.TimActivateDevice->start(0);
    QVERIFY(ticked.wait(5000));
    QVERIFY(l.links.tapi()->isDeviceActive());
    QCOMPARE(l.links.tapiActivationFailures, 0);
    QCOMPARE(prompter.texts(), QStringList());
}

// The window appends what the link logs; nothing is logged while its box is unchecked, and the
// window goes with its link.
void TstLinkContract::debugLinesReachTheLogWindowOnlyWhileDebugging() {
    ProviderScope provider({});
    Links l;
    l.settings.stap = {QStringLiteral("127.0.0.1"), QStringLiteral("0"), QStringLiteral("CR3"),
                       QStringLiteral("109")};
    l.choose(DeviceChoice::Stap);
    // The test never deletes the window. QPointer turns null once the window is destroyed, which
    // the last check relies on.
    QPointer<LinkDebugWindow> log = new LinkDebugWindow(*l.links.stap());
    QCOMPARE(log->memo()->objectName(), QString("MemoStap"));
    l.links.stap()->log(QStringLiteral(" unseen"));
    QCOMPARE(log->memo()->toPlainText(), QString());
    // Takes effect on the window already open; the link needs no new start.
    l.settings.setDebugging(LinkKind::Stap, true);
    l.links.stap()->log(QStringLiteral(" seen"));
    // Only the end is compared, so the link may put text in front of the message.
    QVERIFY(log->memo()->toPlainText().endsWith(" seen"));
    QSignalSpy hidden(log.data(), &LinkDebugWindow::hidden);
    // Shown first because hiding a window that was never visible would give no hide event.
    log->show();
    log->hide();
    QCOMPARE(hidden.size(), 1);
    l.choose(DeviceChoice::Tapi); // frees the STAP link
    QVERIFY(!log);
}

// Supplies a QApplication, which the widgets here need. The moc include below is required because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TstLinkContract)
#include "tst_linkcontract.moc"

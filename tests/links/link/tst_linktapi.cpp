/*
 * Tests the telephone-line link from end to end on a simulated telephone system. The simulator is
 * installed as the global telephony provider, the link opens one of its lines, and calls raised in
 * the simulator travel through the link into the journal of a real data module. The tests then
 * poll journal rows, the debug memo or signals, since the events arrive through the event loop.
 * The provider has to be set before a link is created.
 */
#include "DataModuleFixture.h"
#include "JournalRows.h"
#include "ScriptedPrompter.h"

#include "links/line/SimulatedTelephonyService.h"
#include "links/line/ThbTapiCall.h"
#include "links/line/ThbTapiLine.h"
#include "links/tapi/TFLinkTapi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace qvn;
using namespace qvn::test;

class TstLinkTapi : public QObject {
    Q_OBJECT
    std::unique_ptr<DataModuleFixture> data;
    // The provider setting gets only a raw pointer to this object, so the object must live as long
    // as it is installed.
    std::unique_ptr<SimulatedTelephonyService> sim;
    ScriptedPrompter prompter;
    QComboBox lines;
    QCheckBox debugBox;

    // Evaluates one SQL expression on the journal and returns a string per result row. Joining
    // columns with || also catches gaps, because a NULL column turns the whole result into NULL.
    QStringList journal(const QString& expr) { return journalRows(data->dm, expr); }
    // The link on the first line of the simulated telephone system, open.
    std::unique_ptr<TFLinkTapi> openLink() {
        auto link = std::make_unique<TFLinkTapi>(&lines, &debugBox, &data->dm);
        // QVERIFY cannot be used in a function that returns a value, so failure is passed on as a
        // null pointer that the tests check.
        if (link->ActivateDevice(0) != 0)
            return nullptr;
        return link;
    }

private Q_SLOTS:
    void init();
    // Takes the simulator out of use before the next init() replaces and destroys it.
    void cleanup() { setTelephonyProvider(nullptr); }
    void incomingCallGetsOneRowInEitherEventOrder_data();
    void incomingCallGetsOneRowInEitherEventOrder();
    void busyCallKeepsNoConnectTime();
    void debugBlockOfCallBeginHasItsLabelsInOrder();
    void removedLineGoesOffline();
    void lineListFillsTheSettingsAndKeepsARestoredChoice();
};

void TstLinkTapi::init() {
    prompter.clear();
    sim = std::make_unique<SimulatedTelephonyService>();
    setTelephonyProvider(sim.get());
    data = std::make_unique<DataModuleFixture>();
    QVERIFY(data->open());
    // The controls outlive the single test, so entries left by an earlier link are removed.
    lines.clear();
    debugBox.setChecked(false);
}

void TstLinkTapi::incomingCallGetsOneRowInEitherEventOrder_data() {
    QTest::addColumn<bool>("callInfoFirst");
    QTest::newRow("call begin first") << false;
    QTest::newRow("caller information first") << true;
}

void TstLinkTapi::incomingCallGetsOneRowInEitherEventOrder() {
    QFETCH(bool, callInfoFirst);
    sim->setCallInfoFirst(callInfoFirst);
    auto link = openLink();
    QVERIFY(link);
    const quint32 call = sim->incomingCall(0, "+49 221 4711", "Anna Berg");
    // The international number is stored in national form: +49 221 4711 becomes 02214711. The
    // called number is the line's own, 201.
    QTRY_COMPARE(journal("CallID || '|' || Richtung || '|' || CallerID || '|' || CalledID || "
                         "'|' || Name"),
                 QStringList{QString::number(call) + "|kom|02214711|201|Anna Berg"});
    link->hbTapiLine1->call(0)->answer();
    QTRY_COMPARE(journal("Connect IS NOT NULL"), QStringList{"1"});
    sim->farEndHangup(call);
    QTRY_COMPARE(journal("(Disconnect IS NOT NULL) || '|' || (DauerSek IS NOT NULL)"),
                 QStringList{"1|1"});
    // Counted after the hang-up, so a second row added by a later event would show as 2.
    QCOMPARE(journal("count(*)"), QStringList{"1"});
    QCOMPARE(prompter.exceptions(), QStringList());
}

void TstLinkTapi::busyCallKeepsNoConnectTime() {
    auto link = openLink();
    QVERIFY(link);
    // The blank is dropped on the way to the journal, which shows 0221555 below.
    QCOMPARE(link->DialNumber("0221 555"), 0);
    QTRY_COMPARE(sim->calls().size(), 1);
    const quint32 call = sim->calls().first().callId;
    sim->farEndBusy(call);
    link->hbTapiLine1->call(0)->drop();
    // The row is completed with an end time, but connect time and duration stay NULL because
    // nobody answered.
    QTRY_COMPARE(journal("Richtung || '|' || CalledID || '|' || (Disconnect IS NOT NULL) || "
                         "'|' || (Connect IS NULL) || '|' || (Dauer IS NULL)"),
                 QStringList{"geh|0221555|1|1|1"});
}

void TstLinkTapi::debugBlockOfCallBeginHasItsLabelsInOrder() {
    auto link = openLink();
    QVERIFY(link);
    debugBox.setChecked(true);
    sim->setCallInfoFirst(false);
    const quint32 call = sim->incomingCall(0, "4711", "Anna");
    // Waits for the last label of the block, so that the block is complete when it is read.
    QTRY_VERIFY(link->memo()->toPlainText().contains(" CreateRecordLog->Execute()"));
    // The order tells how a row comes about: the update finds no row for this call (0 affected),
    // and then a new one is inserted.
    const QStringList expected{" OnCallBegin",
                               " CallID: " + QString::number(call),
                               " Handle: " + QString::number(link->hbTapiLine1->call(0)->handle()),
                               " CallerID: 4711",
                               " CalledID: 201",
                               " CallerIDName: Anna",
                               " CalledIDName: Nebenstelle 201",
                               " Outgoing: 0",
                               " Incomming: 1",
                               "",
                               " UpdRecordLogCallerID->RowsAffected = 0",
                               " CreateRecordLog->Execute()"};
    const QStringList memo = link->memo()->toPlainText().split('\n');
    // A regular expression has to match the whole entry here, so the leading .* takes up the time
    // stamp.
    const qsizetype begin = memo.indexOf(QRegularExpression(".* OnCallBegin"));
    QVERIFY(begin >= 0);
    const QStringList block = memo.mid(begin, expected.size());
    // mid() returns fewer lines when the memo ends early; this check keeps the index below in
    // range.
    QCOMPARE(block.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        // Each line is the time stamp followed by its label; the block's end line is empty.
        QVERIFY2(expected[i].isEmpty() ? block[i].isEmpty() : block[i].endsWith(expected[i]),
                 qPrintable(block[i] + " <> " + expected[i]));
    }
}

void TstLinkTapi::removedLineGoesOffline() {
    auto link = openLink();
    QVERIFY(link);
    QSignalSpy online(link.get(), &DeviceLink::onlineChanged);
    QSignalSpy state(link.get(), &DeviceLink::deviceStateChanged);
    sim->removeLine(0);
    QTRY_COMPARE(online.size(), 1);
    QCOMPARE(online.first().first().toBool(), false);
    QVERIFY(state.size() >= 1);
    QVERIFY(!link->isDeviceActive());
}

// An index restored before the lines were listed is applied when they arrive.
void TstLinkTapi::lineListFillsTheSettingsAndKeepsARestoredChoice() {
    lines.setProperty("qvnPendingItemIndex", 1);
    // The link fills the list in its constructor, so the count can be checked at once. It also
    // runs without a data module.
    TFLinkTapi link(&lines, &debugBox, nullptr);
    QCOMPARE(lines.count(), 2);
    QCOMPARE(lines.currentIndex(), 1);
    // Without an argument the chosen entry is opened: index 1 is the second line, 202.
    QCOMPARE(link.ActivateDevice(), 0);
    QCOMPARE(link.deviceName(), QString("Nebenstelle 202"));
    QCOMPARE(link.DeactivateDevice(), 0);
    QVERIFY(!link.isDeviceActive());
}

QTEST_MAIN(TstLinkTapi)
#include "tst_linktapi.moc"

/*
 * Checks how JournalRecorder turns call events into journal operations. Each data row holds a list
 * of steps, play feeds them to the recorder in order, and FakeCallJournal keeps both the names of
 * the operations called and the resulting rows. Comparing the operation list as well as the rows
 * shows whether the recorder tried an update before it made a row. Separate tests cover the
 * returned counts, a closed journal and a journal that is absent or already destroyed.
 */
#include "FakeCallJournal.h"
#include "telephony/journal/JournalRecorder.h"

#include <QTest>

using namespace qvn;
using test::FakeCallJournal;

namespace {
// One call event as a device reports it.
enum class Event { Began, PartyKnown, CallerKnown, CalledKnown, ConnectedParty, Connected, Ended };

// The call is stored per step, so a later step can carry other details of the same call, such as a
// new name or an end time.
struct Step {
    Event event;
    JournalCall call;
};

// The call identifier and the handle together tell calls apart; tests vary the handle alone to get
// a second call.
JournalCall incoming(int callId, int handle = 1) {
    JournalCall c;
    c.callId = callId;
    c.handle = handle;
    c.incoming = true;
    c.callerName = QStringLiteral("Müller");
    c.callerNumber = QStringLiteral("022112345");
    c.calledNumber = QStringLiteral("201");
    return c;
}

JournalCall outgoing(int callId, int handle = 1) {
    JournalCall c;
    c.callId = callId;
    c.handle = handle;
    c.outgoing = true;
    c.calledName = QStringLiteral("Schmidt");
    c.calledNumber = QStringLiteral("0899876");
    c.callerNumber = QStringLiteral("201");
    return c;
}

// All steps share one timestamp, so the outcome rests on their order and not on the time between
// them.
void play(JournalRecorder& recorder, const QList<Step>& steps) {
    const QDateTime now = QDateTime::currentDateTime();
    for (const Step& step : steps) {
        switch (step.event) {
        case Event::Began:
            recorder.began(step.call);
            break;
        case Event::PartyKnown:
            recorder.partyKnown(step.call);
            break;
        case Event::CallerKnown:
            recorder.callerKnown(step.call);
            break;
        case Event::CalledKnown:
            recorder.calledKnown(step.call);
            break;
        case Event::ConnectedParty:
            recorder.connectedPartyKnown(step.call, QStringLiteral("Zentrale"),
                                         QStringLiteral("200"), now);
            break;
        case Event::Connected:
            recorder.connected(step.call, now);
            break;
        case Event::Ended:
            recorder.ended(step.call, now);
            break;
        }
    }
}
} // namespace

// Lets a step list travel in a QVariant, as QTest's data columns and QFETCH need.
Q_DECLARE_METATYPE(QList<Step>)

// The journal rules of every device, played as event sequences against a journal in memory.
class TstJournalRecorder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sequencesWriteOneRowPerCall_data();
    void sequencesWriteOneRowPerCall();
    void stepsReportWhatTheyWrote();
    void closedJournalGetsNoRowMade();
    void withoutJournalNothingIsWritten();
};

void TstJournalRecorder::sequencesWriteOneRowPerCall_data() {
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ended");

    const QString create = QStringLiteral("CreateRecordLog");
    const QString caller = QStringLiteral("UpdRecordLogCallerID");
    const QString called = QStringLiteral("UpdRecordLogCalledID");
    const QString connect = QStringLiteral("UpdRecordLog");
    const QString end = QStringLiteral("UpdRecordLogCallEnd");
    const QString name = QStringLiteral("UpdCallLogName");

    // The first caller update finds no row, so create follows; the second finds it and create is
    // left out. The end runs two operations, the end itself and then the name.
    QTest::newRow("incoming: begin first makes the row, call information updates it")
        << QList<Step>{{Event::PartyKnown, incoming(7)},
                       {Event::CallerKnown, incoming(7)},
                       {Event::Connected, incoming(7)},
                       {Event::Ended, incoming(7)}}
        << QStringList{caller, create, caller, connect, end, name} << 1 << "Müller" << true;
    // The mirror of the case above: whichever event comes first makes the row, so the operations
    // start the same way.
    QTest::newRow("incoming: call information first makes the row, begin updates it")
        << QList<Step>{{Event::CallerKnown, incoming(7)},
                       {Event::PartyKnown, incoming(7)},
                       {Event::Ended, incoming(7)}}
        << QStringList{caller, create, caller, end, name} << 1 << "Müller" << true;
    // For an outgoing call the other party is the called one, so the update tried first is the
    // called one and the name is Schmidt.
    QTest::newRow("outgoing: begin looks for the called party's row, then makes it")
        << QList<Step>{{Event::PartyKnown, outgoing(8)},
                       {Event::CalledKnown, outgoing(8)},
                       {Event::Connected, outgoing(8)}}
        << QStringList{called, create, called, connect} << 1 << "Schmidt" << false;
    // With neither direction flag set there is no party to update, so create comes without a
    // search before it.
    QTest::newRow("no direction known yet: begin makes the row without an update")
        << QList<Step>{{Event::PartyKnown, JournalCall{3, 1}}} << QStringList{create} << 1 << ""
        << false;
    // began creates at once, with no update tried first, unlike partyKnown in the rows above.
    QTest::newRow("softphone: the row is made as the call begins")
        << QList<Step>{{Event::Began, incoming(11, 11)},
                       {Event::Connected, incoming(11, 11)},
                       {Event::Ended, incoming(11, 11)}}
        << QStringList{create, connect, end, name} << 1 << "Müller" << true;
    // The connected party's name replaces the caller's: Müller becomes Zentrale in the same row.
    QTest::newRow("transferred incoming call: the connected party's name")
        << QList<Step>{{Event::PartyKnown, incoming(4)}, {Event::ConnectedParty, incoming(4)}}
        << QStringList{caller, create, QStringLiteral("UpdRecordLogConnectedID")} << 1 << "Zentrale"
        << false;
    // The second call shares identifier 5 but has handle 2, so its update misses the first row and
    // another is made.
    QTest::newRow("same call identifier, other handle: two rows")
        << QList<Step>{{Event::PartyKnown, incoming(5, 1)}, {Event::PartyKnown, incoming(5, 2)}}
        << QStringList{caller, create, caller, create} << 2 << "Müller" << false;
    // The end time in the call is what marks this information as late; the new name shows that the
    // update reached the row.
    JournalCall afterEnd = incoming(7);
    afterEnd.callerName = QStringLiteral("Müller-Lüdenscheidt");
    afterEnd.endTime = QDateTime::currentDateTime();
    QTest::newRow("call information after the end updates the ended row")
        << QList<Step>{{Event::PartyKnown, incoming(7)},
                       {Event::Ended, incoming(7)},
                       {Event::CallerKnown, afterEnd}}
        << QStringList{caller, create, end, name, QStringLiteral("UpdRecordLogCallerIDAfterEnd")}
        << 1 << "Müller-Lüdenscheidt" << true;
    // The same identifiers as above but without an end time: the ended row no longer matches, so a
    // new one is made. The first row checked is then not ended, so the fake lists the newest
    // first.
    QTest::newRow("a call reusing an ended call's identifiers gets a row of its own")
        << QList<Step>{{Event::PartyKnown, incoming(7)},
                       {Event::Ended, incoming(7)},
                       {Event::CallerKnown, incoming(7)}}
        << QStringList{caller, create, end, name, caller, create} << 1 << "Müller" << false;
    // Both end operations are still tried, but neither falls back to create.
    QTest::newRow("an end without a row makes none")
        << QList<Step>{{Event::Ended, outgoing(9)}} << QStringList{end, name} << 0 << "" << false;
}

void TstJournalRecorder::sequencesWriteOneRowPerCall() {
    QFETCH(QList<Step>, steps);
    QFETCH(QStringList, operations);
    QFETCH(int, rowCount);
    QFETCH(QString, name);
    QFETCH(bool, ended);
    FakeCallJournal journal;
    JournalRecorder recorder;
    recorder.setJournal(&journal);
    play(recorder, steps);
    QCOMPARE(journal.operations, operations);
    QCOMPARE(journal.rows.size(), rowCount);
    // With no rows expected there is nothing to read; the name and ended columns are then fillers.
    if (rowCount > 0) {
        const FakeCallJournal::Row row = journal.rows.first();
        QCOMPARE(row.name, name);
        QCOMPARE(row.ended, ended);
    }
}

// The returned counts tell the two paths apart: 0 updated and created for the first event, 1
// updated and not created for the second.
void TstJournalRecorder::stepsReportWhatTheyWrote() {
    FakeCallJournal journal;
    JournalRecorder recorder;
    recorder.setJournal(&journal);
    const JournalUpsert first = recorder.partyKnown(incoming(1));
    QCOMPARE(first.updated, 0);
    QVERIFY(first.created);
    const JournalUpsert second = recorder.callerKnown(incoming(1));
    QCOMPARE(second.updated, 1);
    QVERIFY(!second.created);
    const JournalEnd end = recorder.ended(incoming(1), QDateTime::currentDateTime());
    QCOMPARE(end.ended, 1);
    // The naming operation runs at the end, as the sequences above show, but counts no row here.
    QCOMPARE(end.named, 0);
}

// An update that fails (journal not open) is no missing row: nothing is made after it.
void TstJournalRecorder::closedJournalGetsNoRowMade() {
    FakeCallJournal journal;
    journal.open = false;
    JournalRecorder recorder;
    recorder.setJournal(&journal);
    const JournalUpsert step = recorder.partyKnown(outgoing(2));
    // A negative result means failure and 0 means no row found; only 0 may lead to a create, or a
    // failed update could produce a duplicate row.
    QCOMPARE(step.updated, -2);
    QVERIFY(!step.created);
    QCOMPARE(journal.operations, QStringList{QStringLiteral("UpdRecordLogCalledID")});
}

void TstJournalRecorder::withoutJournalNothingIsWritten() {
    JournalRecorder recorder;
    QVERIFY(!recorder.hasJournal());
    QVERIFY(!recorder.partyKnown(incoming(1)).created);
    // Without a journal, ended reports 0 rows and not an error.
    QCOMPARE(recorder.ended(incoming(1), QDateTime()).ended, 0);
    {
        // The inner scope destroys the journal while the recorder still refers to it.
        FakeCallJournal gone;
        recorder.setJournal(&gone);
        QVERIFY(recorder.hasJournal());
    }
    // A journal freed under the recorder is no journal.
    QVERIFY(!recorder.hasJournal());
    // Has no result to check: it must simply not touch the destroyed journal.
    recorder.began(incoming(1));
}

QTEST_GUILESS_MAIN(TstJournalRecorder)
#include "tst_journalrecorder.moc"

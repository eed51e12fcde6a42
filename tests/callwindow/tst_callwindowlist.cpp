// The call list inside the call window: the dial field filters it, its commands dial, edit
// before calling, and a hidden window forgets the typed text.
#include "CallListFixture.h"
#include "CallWindowRig.h"
#include "ForeignLock.h"
#include "KeepPicture.h"
#include "ScriptedPrompter.h"
#include "SettingsPage.h"

#include "app/mainform/TMainForm.h"
#include "app/settings/PageUserSettings.h"
#include "callwindow/TCallWindowForm.h"
#include "callwindow/calllist/CallListColumns.h"
#include "callwindow/calllist/CallListModel.h"
#include "callwindow/calllist/CallListPage.h"
#include "callwindow/calllist/CallListView.h"
#include "callwindow/contact/ContactPanel.h"
#include "links/DeviceLinks.h"
#include "links/tapi/TFLinkTapi.h"
#include "telephony/linesim/SimulatedTelephonyService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace qvn;
using namespace qvn::test;

namespace {
// Call rows the list shows now.
int shownCalls(const CallWindowRig& rig) {
    return callColumn(*rig.window->findChild<CallListPage*>(),
                      QStringLiteral("cxGridAllDBTableView1Rufnummer"))
        .size();
}
} // namespace

class TstCallWindowList : public QObject {
    Q_OBJECT
    ScriptedPrompter prompter;

private Q_SLOTS:
    void dialFieldFiltersAndHidingForgetsIt();
    void headersFitAndLongTextsShowWholeInTheTooltip();
    void listCommandsDialAndEditBeforeCalling();
    void journalIsShownOnceTheDataStoreIsOpen();
    void knownCallerShowsTheContactUntilTheCallEnds();
    void minimisedWindowComesForwardWithTheCaller();
    void knownCallerWithLookupOffHintsOnceWhereToSwitchItOn();
    void openGroupStaysOpenThroughFilteringAndCalls();
    void lockedJournalIsSaidUntilItsCallsAreListed();
    void callWhileTheFolderHintIsOpenIsJournaled();
    void callDuringTheSearchIndexBuildIsJournaledAndShown();
    void smallestWindowKeepsStatusBarAndFiveRows();
    void columnsFillTheWidthAndDraggedWidthsStay();
};

void TstCallWindowList::dialFieldFiltersAndHidingForgetsIt() {
    CallWindowRig rig(Tapi, Journal::Opened);
    QCOMPARE(rig.data.dm.CreateRecordLog(1, 1, true, false, {}, QStringLiteral("201"),
                                         QStringLiteral("Anna Berg"), QStringLiteral("0221 4711")),
             0);
    QCOMPARE(rig.data.dm.CreateRecordLog(2, 2, true, false, {}, QStringLiteral("201"),
                                         QStringLiteral("Jörg Ühl"), QStringLiteral("030 555")),
             0);
    rig.window->show(); // the grid reads the groups it shows
    QTRY_COMPARE(shownCalls(rig), 2);
    QToolButton* search = rig.get<QToolButton>("ButSuchen");
    QVERIFY(!search->isEnabled());

    QTest::keyClicks(rig.get<QLineEdit>("EdiNumberToDial"), QStringLiteral("jÖ"));
    QVERIFY(search->isEnabled());
    QTRY_COMPARE(shownCalls(rig), 1);

    rig.window->hide();
    QCOMPARE(rig.get<QLineEdit>("EdiNumberToDial")->text(), QString());
    QVERIFY(!search->isEnabled());
    QTRY_COMPARE(shownCalls(rig), 2);
}

// A call that begins and ends on the line while another program holds the journal locked: the
// window says that the journal is off, and once the lock is gone the call is listed, ended,
// and the note goes.
void TstCallWindowList::lockedJournalIsSaidUntilItsCallsAreListed() {
    CallWindowRig rig(Tapi, Journal::Opened);
    rig.window->show();
    auto* off = rig.window->findChild<QLabel*>(QStringLiteral("LabJournalAus"));
    QVERIFY(off && off->isHidden());
    ForeignLock other;
    QVERIFY(other.take(rig.data.dm.Database().filePath()));
    const TFLinkTapi& line = *rig.form->deviceLinks().tapi();
    const quint32 call = rig.sim.incomingCall(0, QStringLiteral("0221 4711"), QStringLiteral("?"));
    QTRY_VERIFY(line.hasCalls());
    QTRY_VERIFY(off->isVisible());
    QVERIFY(off->text().startsWith(QStringLiteral("Anrufjournal aus")));
    rig.sim.farEndHangup(call);
    QTRY_VERIFY(!line.hasCalls());
    QVERIFY(off->isVisible());
    QCOMPARE(prompter.shown.size(), 1); // the lock, told once
    prompter.clear();
    QVERIFY(other.release());
    QTRY_VERIFY(off->isHidden());
    QTRY_COMPARE(shownCalls(rig), 1);
    QCOMPARE(rig.data.dm.Database()
                 .scalar(QStringLiteral("SELECT count(*) FROM CallLog WHERE CallerID = '02214711' "
                                        "AND Disconnect IS NOT NULL"))
                 .toInt(),
             1);
}

// A journal of an earlier version has no search indexes: they are built while the window
// works. A call during the build is journaled and shown, a typed filter finds it by reading
// the journal, the status bar tells the build's progress, and the finished indexes hold each
// row once, the call's included.
void TstCallWindowList::callDuringTheSearchIndexBuildIsJournaledAndShown() {
    constexpr int OldRows = 50000;
    CallWindowRig rig(Tapi, Journal::Opened);
    DbConnection& db = rig.data.dm.Database();
    db.exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000) "
        "INSERT INTO CallLog (Zeitpunkt, CallID, Handle, CallerID, CalledID, Name, Richtung, "
        "Disconnect, Sitzung) SELECT printf('2020-01-01 10:00:00.%03d', i % 1000), i, i, "
        "'030555', '201', 'Partner', 'kom', '2020-01-01 10:01:00.000', 'alt' FROM n"));
    db.exec(QStringLiteral("DROP TABLE CallLogSuche"));
    db.exec(QStringLiteral("DROP TABLE CallLogSucheKurz"));
    rig.window->show();
    QSignalSpy prepared(&rig.data.dm, &TDMDbIsam::preparationFinished);
    rig.data.dm.startLogIn();
    QTRY_COMPARE(prepared.size(), 1);
    QVERIFY(rig.data.dm.searchIndexPercent() >= 0);

    const TFLinkTapi& line = *rig.form->deviceLinks().tapi();
    const quint32 call = rig.sim.incomingCall(0, QStringLiteral("0221 4711"), QStringLiteral("?"));
    QTRY_VERIFY(line.hasCalls());
    rig.sim.farEndHangup(call);
    QTRY_VERIFY(!line.hasCalls());
    QTest::keyClicks(rig.get<QLineEdit>("EdiNumberToDial"), QStringLiteral("4711"));
    QTRY_COMPARE(callColumn(*rig.window->findChild<CallListPage*>(),
                            QStringLiteral("cxGridAllDBTableView1Rufnummer")),
                 QStringList{QStringLiteral("02214711")});
    QVERIFY2(rig.data.dm.searchIndexPercent() >= 0, "the build ended before the call");
    QVERIFY(rig.panel(1).text.contains(QStringLiteral("Suchindex wird aufgebaut … ")));
    keepPicture(rig.window.get(), QStringLiteral("callwindow-index-build"));

    QTRY_VERIFY_WITH_TIMEOUT(rig.data.dm.searchIndexPercent() < 0, 120000);
    QVERIFY(!rig.panel(1).text.contains(QStringLiteral("Suchindex")));
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM CallLog")).toInt(), OldRows + 1);
    // one hit of the call's number in each index: by the trigger, not again by the build
    for (const auto& [table, text] :
         {std::pair{"CallLogSuche", "4711"}, {"CallLogSucheKurz", "47"}})
        QCOMPARE(
            db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %1 MATCH :T")
                          .arg(QLatin1String(table)),
                      {{QStringLiteral("T"), QStringLiteral("\"%1\"").arg(QLatin1String(text))}})
                .toInt(),
            1);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM CallLogSuche")).toInt(), OldRows + 1);
    QCOMPARE(prompter.exceptions(), QStringList());
}

// With no data folder set, the hint on the default folder does not hold up the journal: a call
// that begins and ends on the line while the box is still open is in the journal.
void TstCallWindowList::callWhileTheFolderHintIsOpenIsJournaled() {
    CallWindowRig rig(Tapi, Journal::Unopened);
    qputenv("XDG_DATA_HOME", rig.data.dir.filePath(QStringLiteral("xdg")).toLocal8Bit());
    rig.data.dm.DataDir.clear();
    const TFLinkTapi& line = *rig.form->deviceLinks().tapi();
    bool calledWhileOpen = false;
    prompter.whileNextOpen(caption::Hint, [&] {
        const quint32 call =
            rig.sim.incomingCall(0, QStringLiteral("0221 4711"), QStringLiteral("?"));
        QTRY_VERIFY(line.hasCalls());
        rig.sim.farEndHangup(call);
        QTRY_VERIFY(!line.hasCalls());
        // and the journal opens meanwhile
        QTRY_VERIFY(rig.data.dm.isJournalWorking());
        calledWhileOpen = true;
    });
    QVERIFY(rig.data.open());
    QVERIFY(calledWhileOpen);
    QCOMPARE(rig.data.dm.Database()
                 .scalar(QStringLiteral("SELECT count(*) FROM CallLog WHERE CallerID = '02214711' "
                                        "AND Disconnect IS NOT NULL"))
                 .toInt(),
             1);
    QCOMPARE(prompter.shown.size(), 1);
    prompter.clear();
}

void TstCallWindowList::listCommandsDialAndEditBeforeCalling() {
    CallWindowRig rig(Tapi, Journal::Opened);
    settingsPage<PageUserSettings>(rig.form)->CBShortkey->setCurrentIndex(2); // Enter holds
    rig.window->SetEnterAction(-1);
    Q_EMIT rig.window->findChild<CallListPage*>()->editBeforeCallRequested(
        QStringLiteral("0221 4711"));
    QCOMPARE(rig.get<QLineEdit>("EdiNumberToDial")->text(), QString("0221 4711"));
    QCOMPARE(rig.get<QLineEdit>("EdiNumberToDial")->cursorPosition(), 9);
    QCOMPARE(rig.window->enterAction(), int(TCallWindowForm::EnterDial));

    Q_EMIT rig.window->findChild<CallListPage*>()->dialRequested(QStringLiteral("0221 4711"));
    QTRY_COMPARE(rig.sim.calls().size(), 1);
    QCOMPARE(rig.sim.calls().first().called.address, QString("002214711"));
}

// At start-up the window exists before the data store has opened the journal.
void TstCallWindowList::journalIsShownOnceTheDataStoreIsOpen() {
    CallWindowRig rig(Tapi, Journal::Opened);
    rig.data.dm.CreateRecordLog(1, 1, true, false, {}, QStringLiteral("201"), {},
                                QStringLiteral("0221 4711"));
    rig.window->show();
    QTRY_COMPARE(shownCalls(rig), 1);
    QSignalSpy prepared(&rig.data.dm, &TDMDbIsam::preparationFinished);
    rig.data.dm.startLogIn();
    QTRY_COMPARE(prepared.size(), 1);
    QTRY_COMPARE(shownCalls(rig), 1);
}

// With the lookup on, a caller found in the contacts is shown on the "Softphone" page during
// the call; afterwards the window returns to the call list.
void TstCallWindowList::knownCallerShowsTheContactUntilTheCallEnds() {
    CallWindowRig rig(Tapi, Journal::Opened);
    settingsPage<PageUserSettings>(rig.form)->CBKontaktSuchen->setChecked(true);
    rig.data.dm.Database().exec(
        QStringLiteral("INSERT INTO Kontakte (Name, Vorname, Arbeit, ArbeitK, UID) VALUES "
                       "('Berg', 'Anna', '0221 4711', '02214711', 'u1')"));
    const quint32 call = rig.sim.incomingCall(0, QStringLiteral("0221 4711"), QStringLiteral("?"));
    TCallWindowForm& window = *rig.window;
    QTRY_VERIFY(window.findChild<ContactPanel*>()->isKontaktOpen());
    QCOMPARE(childNamed<QTabWidget>(window, "PCClient")->currentWidget(),
             childNamed<QWidget>(window, "TSSoftphone"));
    QCOMPARE(window.findChild<QLabel*>("DBTextName")->text(), QString("Berg"));
    QVERIFY(window.findChild<ContactPanel*>()->PanKontaktUnbekannt->isHidden());
    rig.sim.farEndHangup(call);
    QTRY_VERIFY(!window.findChild<ContactPanel*>()->isKontaktOpen());
    QCOMPARE(childNamed<QTabWidget>(window, "PCClient")->currentWidget(),
             childNamed<QWidget>(window, "TSAnrufliste"));
    QCOMPARE(prompter.exceptions(), QStringList());
}

// Restored from minimised by the call, the window shows the caller, not the call list.
void TstCallWindowList::minimisedWindowComesForwardWithTheCaller() {
    CallWindowRig rig(Tapi, Journal::Opened);
    settingsPage<PageUserSettings>(rig.form)->CBKontaktSuchen->setChecked(true);
    rig.data.dm.Database().exec(
        QStringLiteral("INSERT INTO Kontakte (Name, Vorname, Arbeit, ArbeitK, UID) VALUES "
                       "('Berg', 'Anna', '0221 4711', '02214711', 'u1')"));
    TCallWindowForm& window = *rig.window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.showMinimized();
    QTRY_VERIFY(window.isMinimized());
    rig.sim.incomingCall(0, QStringLiteral("0221 4711"), QStringLiteral("?"));
    QTRY_VERIFY(!window.isMinimized());
    QTRY_VERIFY(window.findChild<ContactPanel*>()->isKontaktOpen());
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50);
    QCOMPARE(childNamed<QTabWidget>(window, "PCClient")->currentWidget(),
             childNamed<QWidget>(window, "TSSoftphone"));
    QCOMPARE(window.findChild<QLabel*>("DBTextName")->text(), QString("Berg"));
}

// The hint comes with the first caller who is a contact, and only once.
void TstCallWindowList::knownCallerWithLookupOffHintsOnceWhereToSwitchItOn() {
    CallWindowRig rig(Tapi, Journal::Opened);
    settingsPage<PageUserSettings>(rig.form)->CBKontaktSuchen->setChecked(false);
    rig.data.dm.Database().exec(
        QStringLiteral("INSERT INTO Kontakte (Name, Vorname, Arbeit, ArbeitK, UID) VALUES "
                       "('Berg', 'Anna', '0221 4711', '02214711', 'u1')"));
    TCallWindowForm& window = *rig.window;
    window.show();
    QLabel* hint = childNamed<QLabel>(window, "LabKontaktHinweis");
    quint32 call = rig.sim.incomingCall(0, QStringLiteral("0221 9999"), QStringLiteral("?"));
    QTRY_COMPARE(childNamed<QTabWidget>(window, "PCClient")->currentWidget(),
                 childNamed<QWidget>(window, "TSSoftphone"));
    rig.sim.farEndHangup(call);
    QTRY_COMPARE(childNamed<QTabWidget>(window, "PCClient")->currentWidget(),
                 childNamed<QWidget>(window, "TSAnrufliste"));
    QVERIFY(hint->isHidden());

    call = rig.sim.incomingCall(0, QStringLiteral("0221 4711"), QStringLiteral("?"));
    QTRY_VERIFY(hint->isVisible());
    QVERIFY(hint->text().contains(QString("„Kontakt suchen und anzeigen“")));
    QVERIFY(!window.findChild<ContactPanel*>()->isKontaktOpen());
    keepPicture(&window, "contact-hint");
    rig.sim.farEndHangup(call);
    window.hide();
    QVERIFY(hint->isHidden());

    window.show();
    rig.sim.incomingCall(0, QStringLiteral("0221 4711"), QStringLiteral("?"));
    QTRY_COMPARE(childNamed<QTabWidget>(window, "PCClient")->currentWidget(),
                 childNamed<QWidget>(window, "TSSoftphone"));
    QTest::qWait(20);
    QVERIFY(hint->isHidden());
}

// A dialled number filters the list for a moment and the journal is written at call begin and
// end; the group the user opened stays open through both.
void TstCallWindowList::openGroupStaysOpenThroughFilteringAndCalls() {
    CallWindowRig rig(Tapi, Journal::Opened);
    rig.data.dm.CreateRecordLog(1, 1, true, false, {}, QStringLiteral("201"), {},
                                QStringLiteral("0221 4711"));
    rig.window->show();
    CallListPage& list = *rig.window->findChild<CallListPage*>();
    CallListModel& model = *list.model();
    // read without opening anything, unlike shownCalls()
    const auto callsInFirstGroup = [&model] {
        if (model.rowCount() == 0 && model.canFetchMore({}))
            model.fetchMore({});
        const QModelIndex first = model.index(0, 0);
        while (model.canFetchMore(first))
            model.fetchMore(first);
        return first.isValid() ? model.rowCount(first) : 0;
    };
    const auto firstGroupOpen = [&list] {
        return list.view()->isExpanded(list.model()->index(0, 0));
    };
    QTRY_VERIFY(callsInFirstGroup() > 0);
    const int before = callsInFirstGroup();
    list.expandFirstGroup();
    QVERIFY(firstGroupOpen());

    // the list follows the dial field once the journal was read
    rig.get<QLineEdit>("EdiNumberToDial")->setText(QStringLiteral("0999"));
    QTRY_COMPARE(model.rowCount(), 0);
    rig.get<QLineEdit>("EdiNumberToDial")->clear();
    QTRY_COMPARE(callsInFirstGroup(), before);
    QVERIFY(firstGroupOpen());

    const quint32 call = rig.sim.incomingCall(0, QStringLiteral("0221 4712"), QStringLiteral("?"));
    QTRY_COMPARE(callsInFirstGroup(), before + 1);
    rig.sim.farEndHangup(call);
    QTRY_VERIFY(!rig.window->findChild<ContactPanel*>()->isKontaktOpen());
    QVERIFY(firstGroupOpen());
    list.view()->collapse(model.index(0, 0));
    rig.get<QLineEdit>("EdiNumberToDial")->setText(QStringLiteral("0999"));
    rig.get<QLineEdit>("EdiNumberToDial")->clear();
    QTRY_VERIFY(!list.searching());
    QVERIFY(!firstGroupOpen());
}

void TstCallWindowList::smallestWindowKeepsStatusBarAndFiveRows() {
    CallWindowRig rig(Tapi, Journal::Opened);
    for (int call = 1; call <= 6; ++call)
        rig.data.dm.CreateRecordLog(call, call, true, false, {}, QStringLiteral("201"), {},
                                    QStringLiteral("0221 47%1").arg(call));
    TCallWindowForm& window = *rig.window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(shownCalls(rig), 6);
    window.resize(1, 1); // as small as the user can drag it
    QCoreApplication::processEvents();
    QVERIFY(window.width() > 1 && window.height() > 1);
    QWidget* bar = window.findChild<QWidget*>(QStringLiteral("StatusBar"));
    QCOMPARE(bar->height(), bar->sizeHint().height());
    QVERIFY(window.rect().contains(QRect(bar->mapTo(&window, QPoint()), bar->size())));
    CallListView& view = *window.findChild<CallListPage*>()->view();
    QVERIFY(view.isVisible());
    // the group row and four calls under it are wholly in view
    const QRect fifthRow = view.visualRect(view.model()->index(4, 0));
    QVERIFY(fifthRow.isValid());
    QVERIFY2(fifthRow.bottom() < view.viewport()->height(),
             qPrintable(
                 QStringLiteral("%1 / %2").arg(fifthRow.bottom()).arg(view.viewport()->height())));
}

// In a narrow window every shown header reads whole, and a cell's text whole in its tooltip.
void TstCallWindowList::headersFitAndLongTextsShowWholeInTheTooltip() {
    CallWindowRig rig(Tapi, Journal::Opened);
    const QString longName = QStringLiteral("Schmidt-Rottluff Hausverwaltung");
    QCOMPARE(rig.data.dm.CreateRecordLog(1, 1, true, false, {}, QStringLiteral("201"), longName,
                                         QStringLiteral("0221 4711")),
             0);
    TCallWindowForm& window = *rig.window;
    window.resize(560, 500);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(shownCalls(rig), 1);
    CallListView& view = *window.findChild<CallListPage*>()->view();
    QHeaderView* header = view.header();
    for (int c = 0; c < calllistcolumns::Count; ++c) {
        if (view.isColumnHidden(c) || calllistcolumns::column(c).fixedWidth)
            continue;
        const QString caption = view.model()->headerData(c, Qt::Horizontal).toString();
        const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin);
        QVERIFY2(header->sectionSize(c) >=
                     header->fontMetrics().horizontalAdvance(caption) + margins,
                 qPrintable(caption));
    }
    const CallListModel& model = *window.findChild<CallListPage*>()->model();
    const QModelIndex call = model.index(0, calllistcolumns::Name, model.index(0, 0));
    QCOMPARE(call.data().toString(), longName);
    QCOMPARE(call.data(Qt::ToolTipRole).toString(), longName);
    keepPicture(&window, "anrufliste-schmal");
}

// The name column takes what the window's width leaves; a width the user dragged is there
// again at the next start.
void TstCallWindowList::columnsFillTheWidthAndDraggedWidthsStay() {
    const int number = calllistcolumns::Rufnummer;
    const int name = calllistcolumns::Name;
    {
        CallWindowRig rig(Tapi, Journal::Opened);
        TCallWindowForm& window = *rig.window;
        window.resize(780, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        CallListView& view = *window.findChild<CallListPage*>()->view();
        const auto filled = [&view] {
            return view.header()->length() == view.viewport()->width();
        };
        QTRY_VERIFY(filled());
        const int narrowName = view.columnWidth(name);
        window.resize(1500, 600);
        QTRY_VERIFY(filled());
        QVERIFY(view.columnWidth(name) > narrowName + 600);
        view.header()->resizeSection(number, 170);
        window.closeForGood(); // the program ends
    }
    CallWindowRig again(Tapi, Journal::Opened);
    QCOMPARE(again.window->findChild<CallListPage*>()->view()->columnWidth(number), 170);
    QSettings(QStringLiteral("Holmbrek"), QStringLiteral("Quorvane"))
        .remove(QStringLiteral("CallWindow"));
}

QTEST_MAIN(TstCallWindowList)
#include "tst_callwindowlist.moc"

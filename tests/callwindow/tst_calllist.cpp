// The call list page on a real data module: filters, icons, groups and footers, windows of
// rows, mouse and menu commands, refreshes.
#include "CallListFixture.h"
#include "ScriptedPrompter.h"
#include "callwindow/calllist/CallListDelegate.h"
#include "callwindow/calllist/CallListModel.h"
#include "callwindow/calllist/CallListPage.h"
#include "callwindow/calllist/CallListRows.h"
#include "callwindow/calllist/CallListView.h"
#include "callwindow/calllist/DateGroups.h"
#include "data/DbConnection.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

using namespace qvn;
using namespace qvn::test;

namespace {

// These are the names the model reports under ColumnNameRole. Tests look a column up by name
// through columnOf, so they don't depend on its position.
const QString RufnummerColumn = QStringLiteral("cxGridAllDBTableView1Rufnummer");
const QString NameColumn = QStringLiteral("cxGridAllDBTableView1Name");

// The date is taken from the clock at each call, so a row lands in "Heute" or "Gestern" on
// whatever day the tests run. Rows given without a time share 10:00 and so have equal Zeitpunkt
// values within a day.
QDateTime daysAgo(int days, const QTime& time = QTime(10, 0)) {
    return QDateTime(QDate::currentDate().addDays(-days), time);
}

} // namespace

// Each test starts with an empty journal and a fresh page from init, writes rows with addRows or
// addCallsToday, and then looks at the result from two sides. page->model() is the tree of groups
// with their calls and a footer. grid()->model() is the flat list of rows on show, where a closed
// group is one row. Reads finish through the event loop, so a test waits with waitForReads,
// readAll, typeFilter or a QTRY macro before it compares.
class TstCallList : public QObject {
    Q_OBJECT
    ScriptedPrompter prompter;
    // Declared before the page because the page is built on data->dm. Members are destroyed in
    // reverse order, so the page goes before the module it uses.
    std::unique_ptr<DataModuleFixture> data;
    std::unique_ptr<CallListPage> page;

    CallListView* grid() const {
        return page->findChild<CallListView*>(QStringLiteral("cxGridAllDBTableView1"));
    }
    // Where the grid shows a row of the list's tree.
    QRect shownRect(const QModelIndex& tree) const {
        // The view works on the flat rows, so an index of the tree must be mapped to them before
        // the view can place it.
        return grid()->visualRect(grid()->rows()->mapFromSource(tree));
    }
    QAction* action(const char* name) const {
        return page->findChild<QAction*>(QLatin1String(name));
    }
    // Rufnummer is the other party's number: the caller of a "kom" row and the called number of a
    // "geh" row. The list runs newest first across the groups.
    QStringList numbers() { return callColumn(*page, RufnummerColumn); }
    // The kinds of the rows the grid shows: G group, C call, F footer.
    QString shownKinds() const {
        // Two calls in an open group followed by a closed group read "GCCFG". Comparing one string
        // checks the number, kind and order of the rows at once.
        QString kinds;
        const QAbstractItemModel& rows = *grid()->model();
        // The role's number picks the letter, so Group, Call and Footer have to stay 0, 1 and 2 in
        // RowKind. A change to that order changes the letters in all tests that use this string.
        for (int r = 0; r < rows.rowCount(); ++r)
            kinds +=
                QStringLiteral("GCF").at(rows.index(r, 0).data(CallListModel::RowKindRole).toInt());
        return kinds;
    }
    // A three-group journal, all of it read and every group open.
    void showThreeGroups() {
        // A call 800 days old lies beyond the month groups, which reach back about a year, so it
        // falls under "Älter" on any date. Together with today and yesterday that gives exactly
        // three groups whatever the weekday.
        addRows({{daysAgo(0, QTime(9, 0)), "kom", "0301", "10"},
                 {daysAgo(0, QTime(8, 0)), "kom", "0302", "10"},
                 {daysAgo(1), "kom", "0303", "10"},
                 {daysAgo(800), "kom", "0304", "10"}});
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        readAll(*page);
    }
    // The first call row of the first group, focused.
    // `rows` calls of today from its start on, `perSecond` with the same Zeitpunkt, the caller
    // `prefix` followed by the call's number (0 the oldest).
    void addCallsToday(int rows, int perSecond, const QString& prefix) {
        // The division is between integers, so with 10 per second calls 0 to 9 get 00:00:00 and
        // calls 10 to 19 get 00:00:01. Counting from the start of the day keeps the rows inside
        // today's group at any hour, as long as rows / perSecond stays below 86400. The page isn't
        // refreshed here: the caller does that with addRows or page->refresh() afterwards.
        data->dm.Database().exec(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < :Zeilen) "
            "INSERT INTO CallLog (Zeitpunkt, CallID, Handle, CallerID, CalledID, Richtung, "
            "DauerSek) SELECT strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime', 'start of day', "
            "'+' || (i / :ProSekunde) || ' seconds'), i, i, :Vorsatz || i, '10', 'kom', 1 FROM n",
            {{"Zeilen", rows}, {"ProSekunde", perSecond}, {"Vorsatz", prefix}});
    }
    // A group's footer row with its count and total duration.
    void verifyFooter(const QModelIndex& footer, const char* count, const char* dauer) {
        // The count stands in the Zeitpunkt column and the total in the Dauer column. Both are
        // reached as siblings, so the index passed in may be any cell of the footer's row.
        const CallListModel& model = *page->model();
        QCOMPARE(model.kind(footer), CallListModel::RowKind::Footer);
        QCOMPARE(footer.siblingAtColumn(columnOf(model, "cxGridAllDBTableView1Zeitpunkt")).data(),
                 QVariant(count));
        QCOMPARE(footer.siblingAtColumn(columnOf(model, "cxGridAllDBTableView1Dauer")).data(),
                 QVariant(dauer));
    }
    // The newest group opened, its rows read.
    void openFirstGroup() {
        // Opening a group merely asks for its rows. Without the wait the group would still have no
        // children and an index into it would be invalid.
        page->expandFirstGroup();
        waitForReads(*page);
    }
    // Returns the cell as an index of the tree, not of the grid's flat rows. Use it with
    // page->model(), setCurrentTreeIndex and shownRect. The group has to be read first, since the
    // call's index doesn't exist before that.
    QModelIndex focusFirstCall(const QString& column = RufnummerColumn) {
        openFirstGroup();
        const QModelIndex cell =
            page->model()->index(0, columnOf(*page->model(), column), page->model()->index(0, 0));
        grid()->setCurrentTreeIndex(cell);
        return cell;
    }
    // Writes all rows first and refreshes once, so the page reads the journal in its final state.
    // It returns without waiting, so what the refresh asked for may still be on its way.
    void addRows(const QList<JournalRow>& rows) {
        for (const JournalRow& r : rows)
            addJournalRow(*data, r);
        page->refresh();
    }

private Q_SLOTS:
    // QtTest runs init before and cleanup after each test function, and for a function with a
    // _data partner around every data row. So no filter, open group or journal row carries over
    // from one case to the next.
    void init();
    void cleanup();
    void typingFilter_data();
    void typingFilter();
    void directionFiltersReplaceEachOtherAndTheTypingFilter();
    void typedNumbersMatchAsTypedWhateverReadsThem();
    void onlyTheNewestFilterIsShown();
    void directionIcon_data();
    void directionIcon();
    void journalChangeRefreshesAndKeepsTheFocusedRow();
    void openGroupsStayOpenWhenTheViewReadsAhead();
    void groupsNewestFirstWithFooters();
    void groupsOpenAndCloseByMouseAndKeys();
    void firstGroupAskedForBeforeAnyCallOpensWithTheFirstCall();
    void aLargeGroupIsShownASliceAtATime();
    void previewKeepsGroupAndFooterRowsOneLineHigh();
    void windowsReadBackInJournalOrder();
    void openingAGroupReadsItElsewhere();
    void scrollingShowsTheWholeGroupDownToItsOldestCall();
    void doubleClickDialsOnlyFromRufnummer();
    void contextMenuNoteCaptionAndCommands();
    void nameCellButtonAsksForTheContact();
    void oldRowsShowNoFormatCharacters();
    void notePreviewAndHint();
    void contactRefreshNamesRowsAndKeepsTheFocus();
    void contactRefreshSkippedWhileTheJournalIsClosed();
    void failedReadIsShownOnceAndAClosedJournalShowsNothing();
    void dateGroupsRelativeToToday_data();
    void dateGroupsRelativeToToday();
    void columnsShownHiddenAndChosenInTheHeaderMenu();
};

void TstCallList::init() {
    prompter.clear();
    data = std::make_unique<DataModuleFixture>();
    QVERIFY(data->open());
    page = std::make_unique<CallListPage>(data->dm);
    // The size decides how many rows fit, and with it how far a shown grid reads ahead. The page
    // stays hidden here: tests that click or measure rows show it themselves and wait for the
    // window to be exposed.
    page->resize(700, 500);
}

// The page goes first because it works on the data module. The exceptions are compared last, so
// one reported during teardown fails the test as well. A test that provokes an exception on
// purpose has to clear the prompter before it ends.
void TstCallList::cleanup() {
    page.reset();
    data.reset();
    QCOMPARE(prompter.exceptions(), QStringList());
}

// The expected numbers belong to the six rows typingFilter writes and stand in the order shown,
// newest first. A change to those rows needs the lists here checked again.
void TstCallList::typingFilter_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("empty shows all")
        << "" << QStringList{"0221123", "0171999", "0300", "0800", "0900", "0700"};
    // Each hit comes from a different field: "12" is in the shown number 0221123, in the called
    // number 4712 of the row shown as 0300, and in the name "Zentrale 12".
    QTest::newRow("caller, called number or name")
        << "12" << QStringList{"0221123", "0300", "0900"};
    QTest::newRow("digits and letters in the name") << "LE 1" << QStringList{"0900"};
    QTest::newRow("name lower case with umlaut") << "mül" << QStringList{"0221123"};
    QTest::newRow("name upper case with umlaut") << "MÜLLER" << QStringList{"0221123"};
    QTest::newRow("sharp s") << "straße" << QStringList{"0800"};
    // Upper case turns one letter into two here, so a comparison letter by letter would miss
    // "Straße".
    QTest::newRow("sharp s typed as it is upper case") << "STRASSE" << QStringList{"0800"};
    QTest::newRow("quote in the text") << "o'b" << QStringList{"0171999"};
    // Pasted into the SQL text this would make the condition true for every row. Taken as plain
    // text it is in none of them.
    QTest::newRow("quote that would end a literal") << "' OR '1'='1" << QStringList{};
    QTest::newRow("nothing") << "xyz" << QStringList{};
    QTest::newRow("one letter, umlaut in upper case") << "Ü" << QStringList{"0221123", "0800"};
    QTest::newRow("one digit") << "7" << QStringList{"0171999", "0300", "0700"};
    // The blank counts as part of the text: " b" is found in "Straße Büro" but not at the start of
    // a word that follows no blank, such as the B in "O'Brien". Trimming the input would bring
    // that row in too.
    QTest::newRow("blank and letter") << " b" << QStringList{"0800"};
    QTest::newRow("sharp s alone") << "ß" << QStringList{"0800"};
    QTest::newRow("one letter nowhere") << "q" << QStringList{};
    // typed wildcards of LIKE are characters to find
    QTest::newRow("percent sign") << "%" << QStringList{"0700"};
    QTest::newRow("underscore") << "_" << QStringList{"0700"};
    // As a wildcard the underscore would stand for one character, and "0_0" would then match 0300,
    // 0700, 0800 and 0900. An empty result shows it is taken literally.
    QTest::newRow("underscore between digits") << "0_0" << QStringList{};
    QTest::newRow("percent and underscore in the name") << "5%_p" << QStringList{"0700"};
    // The C++ literal is a single backslash. No row contains one, so the filter has to find
    // nothing and must not fail on it.
    QTest::newRow("escape character") << "\\" << QStringList{};
}

void TstCallList::typingFilter() {
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    // The rows lie on five different days, so a result can span several groups and its order
    // across them is checked too. The first row is outgoing and is therefore listed under its
    // called number, 0221123.
    addRows({{daysAgo(0, QTime(12, 0)), "geh", "10", "0221123", "Müller, Hans [Arbeit]"},
             {daysAgo(0, QTime(11, 0)), "kom", "0171999", "10", "O'Brien"},
             {daysAgo(1), "kom", "0300", "4712", "Schulz"},
             {daysAgo(2), "geh", "10", "0800", "Straße Büro"},
             {daysAgo(3), "kom", "0900", "10", "Zentrale 12"},
             {daysAgo(4), "kom", "0700", "10", "Rabatt 5%_Plus"}});
    QVERIFY(typeFilter(*page, text));
    QCOMPARE(numbers(), expected);
}

void TstCallList::directionFiltersReplaceEachOtherAndTheTypingFilter() {
    // The four rows cover both directions, connected and not: 111 is outgoing and connected, 222
    // outgoing and not, 333 incoming and connected, 444 incoming and not.
    addRows({{daysAgo(0, QTime(12, 0)), "geh", "70", "111", "", true},
             {daysAgo(0, QTime(11, 0)), "geh", "70", "222"},
             {daysAgo(0, QTime(10, 0)), "kom", "333", "70", "", true},
             {daysAgo(0, QTime(9, 0)), "kom", "444", "70"}});
    const QStringList all{"111", "222", "333", "444"};
    action("PUALGehend")->trigger();
    QCOMPARE(numbers(), (QStringList{"111", "222"}));
    action("PUALKommend")->trigger();
    QCOMPARE(numbers(), (QStringList{"333", "444"}));
    QVERIFY(typeFilter(*page, "1"));
    // The incoming filter was in force, yet the typed "1" finds the outgoing call 111. The text
    // replaces the direction and isn't combined with it.
    QCOMPARE(numbers(), (QStringList{"111"}));
    action("PUALUnbeantwortet")->trigger();
    // Unanswered means incoming and not connected. The outgoing call 222 wasn't connected either
    // and still stays out.
    QCOMPARE(numbers(), (QStringList{"444"}));
    // typing replaces the direction filter; the menu keeps its check
    QVERIFY(typeFilter(*page, "22"));
    QCOMPARE(numbers(), (QStringList{"222"}));
    QVERIFY(action("PUALUnbeantwortet")->isChecked());
    QVERIFY(!action("PUALAlle")->isChecked());
    // Clearing the text shows all calls although the menu still has "PUALUnbeantwortet" checked.
    // The direction filter doesn't come back by itself and needs a new trigger.
    QVERIFY(typeFilter(*page, ""));
    QCOMPARE(numbers(), all);
    // Puts a filter in force first, so that the click on the button has something to undo.
    action("PUALGehend")->trigger();
    // a click on the button itself chooses "alle"
    auto* button = page->findChild<QToolButton*>("TBALFilter");
    QCOMPARE(button->toolTip(), QString("Anrufliste filtern ..."));
    button->click();
    QVERIFY(action("PUALAlle")->isChecked());
    QCOMPARE(numbers(), all);
}

// A text few rows hold is found through the search index, a text many rows hold along the
// journal's order: either way numbers match as typed and names in any letter case.
void TstCallList::typedNumbersMatchAsTypedWhateverReadsThem() {
    // more rows holding "0221" than the search index serves
    data->dm.Database().exec(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < 5000) "
        "INSERT INTO CallLog (Zeitpunkt, CallID, Handle, CallerID, CalledID, Richtung) "
        "SELECT strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime', '-2 days', '+' || i || "
        "' seconds'), i, i, '0221' || i, '10', 'kom' FROM n");
    // Both rows are newer than the 5000 above, which start two days ago and span about 83 minutes.
    // One holds "ABC" in its number and the other "Abc" in its name, so the letter case of the
    // typed text decides which of them are found.
    addRows({{daysAgo(0, QTime(0, 2)), "kom", "sip:ABC", "10"},
             {daysAgo(0, QTime(0, 1)), "kom", "0301", "10", "Abc GmbH"}});
    // "abc" finds just the name, because the number is compared as typed; "ABC" finds both. "0221"
    // is in all 5000 numbers. "022149" needs a call number starting with 49, which is 49 itself,
    // 490 to 499 and 4900 to 4999: 1 + 10 + 100 = 111.
    const struct {
        const char* typed;
        int rows;
        QStringList newest;
    } cases[] = {
        {"abc", 1, {"0301"}},
        {"ABC", 2, {"sip:ABC", "0301"}},
        {"0221", 5000, {"02214999", "02214998"}},
        {"022149", 111, {"02214999", "02214998"}},
    };
    for (const auto& c : cases) {
        QVERIFY(typeFilter(*page, c.typed));
        const QStringList shown = numbers();
        QCOMPARE(shown.size(), c.rows);
        // The count covers the whole result. Comparing the newest few in addition checks the order
        // without listing thousands of numbers.
        QCOMPARE(shown.mid(0, c.newest.size()), c.newest);
    }
}

void TstCallList::onlyTheNewestFilterIsShown() {
    addRows({{daysAgo(0, QTime(12, 0)), "geh", "10", "0301"},
             {daysAgo(0, QTime(11, 0)), "kom", "0302", "10"},
             {daysAgo(1), "kom", "0399", "10"}});
    // keys typed faster than the journal is read
    page->setTypingFilter("03");
    // setTypingFilter returns without waiting, so this read starts while the one for "03" may
    // still be running. "03" matches all three rows and "030" matches two, so an outdated result
    // would show up in the comparison below.
    page->setTypingFilter("030");
    QVERIFY(typeFilter(*page, "0302"));
    QCOMPARE(numbers(), QStringList{"0302"});
    // a direction chosen while a typed text is read is the filter in force
    page->setTypingFilter("0399");
    action("PUALGehend")->trigger();
    // Choosing a direction ends the search at once, even though the read for "0399" may not have
    // come back yet.
    QVERIFY(!page->searching());
    // Gives an overtaken result time to arrive. If the page took it, 0399 would be shown in place
    // of 0301.
    QTest::qWait(200);
    QCOMPARE(numbers(), QStringList{"0301"});
}

// The image depends on direction and connection together. A Richtung that is neither "geh" nor
// "kom" gets -1, which stands for no image at all.
void TstCallList::directionIcon_data() {
    QTest::addColumn<QString>("richtung");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("image");
    QTest::newRow("outgoing, not connected") << "geh" << false << 2;
    QTest::newRow("outgoing, connected") << "geh" << true << 0;
    QTest::newRow("incoming, missed") << "kom" << false << 5;
    QTest::newRow("incoming, answered") << "kom" << true << 3;
    QTest::newRow("neither") << "0" << true << -1;
}

void TstCallList::directionIcon() {
    QFETCH(QString, richtung);
    QFETCH(bool, connected);
    QFETCH(int, image);
    addRows({{daysAgo(0), richtung, "5", "6", "", connected}});
    const QModelIndex cell = focusFirstCall("cxGridAllDBTableView1Richtung");
    QCOMPARE(cell.data(CallListModel::ImageIndexRole).toInt(), image);
    // The picture has to be missing exactly when the index is negative. This ties the decoration
    // to the index checked above.
    QCOMPARE(cell.data(Qt::DecorationRole).value<QPixmap>().isNull(), image < 0);
}

void TstCallList::journalChangeRefreshesAndKeepsTheFocusedRow() {
    // just before the new call, whatever the time of day
    const QDateTime now = QDateTime::currentDateTime();
    // The returned id is kept to recognise this call later by its CallID, since its row number
    // changes when a newer call arrives.
    const int missed = addJournalRow(*data, {now.addMSecs(-20), "kom", "0301", "10"});
    addRows({{now.addMSecs(-10), "kom", "0302", "10"}});
    openFirstGroup();
    // Row 1 is the older of the two calls, 0301. It isn't connected, so it starts with the missed
    // image 5.
    const QModelIndex second = page->model()->index(1, 0, page->model()->index(0, 0));
    grid()->setCurrentTreeIndex(second);
    QCOMPARE(page->focusedRow().CallID, missed);
    QCOMPARE(second.data(CallListModel::ImageIndexRole).toInt(), 5);

    // the link writes: a new call on top and the missed call answered after all
    QCOMPARE(data->dm.CreateRecordLog(500, 500, true, false, "", "10", "", "0303"), 0);
    QCOMPARE(data->dm.UpdRecordLog(missed, missed, true, false, "10", "0301",
                                   QDateTime::currentDateTime()),
             1);
    // Nothing here calls refresh: the page has to notice the two writes by itself, which happens
    // some time later in the event loop.
    QTRY_COMPARE(numbers(), (QStringList{"0303", "0302", "0301"}));
    QCOMPARE(page->focusedRow().CallID, missed);
    // The new call pushed the focused one from row 1 to row 2. The focus follows the call and not
    // the position.
    QCOMPARE(grid()->currentTreeIndex().row(), 2);
    QCOMPARE(
        grid()->currentTreeIndex().siblingAtColumn(0).data(CallListModel::ImageIndexRole).toInt(),
        3);
}

// A shown grid reads further groups while the list inserts one; a new reading of the journal
// still finds the open group again.
void TstCallList::openGroupsStayOpenWhenTheViewReadsAhead() {
    addRows({{daysAgo(0), "kom", "0301", "10"},
             {daysAgo(1), "kom", "0302", "10"},
             {daysAgo(800), "kom", "0303", "10"}});
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    page->expandFirstGroup();
    page->refresh();
    // Checked right after the refresh, before the other groups have been read, and again once all
    // three are there. Groups added later must not close the one already open.
    QVERIFY(grid()->isExpanded(page->model()->index(0, 0)));
    QTRY_COMPARE(page->model()->rowCount(), 3);
    QVERIFY(grid()->isExpanded(page->model()->index(0, 0)));
}

void TstCallList::groupsNewestFirstWithFooters() {
    // Written oldest first, so the order shown has to come from Zeitpunkt and not from the order
    // of insertion.
    addRows({{daysAgo(800), "kom", "9", "10"},
             {daysAgo(1, QTime(9, 0)), "kom", "3", "10", "", true, 30},
             {daysAgo(0, QTime(9, 0)), "kom", "2", "10", "", true, 59},
             {daysAgo(0, QTime(10, 0)), "geh", "10", "1", "", false},
             {daysAgo(0, QTime(11, 0)), "kom", "0", "10", "", true, 3723}});
    // Groups are read step by step as they are needed, so without this the labels could be
    // incomplete.
    readAll(*page);
    const CallListModel& model = *page->model();
    const QStringList labels = groupLabels(model);
    QCOMPARE(labels.first(), QString("Heute"));
    QCOMPARE(labels.at(1), QString("Gestern"));
    QCOMPARE(labels.last(), QString("Älter"));
    // Five calls on three days give three groups. Days and months without calls get no row.
    QCOMPARE(labels.size(), 3);
    QCOMPARE(numbers(), (QStringList{"0", "1", "2", "3", "9"}));

    const QModelIndex today = model.index(0, 0);
    // Three calls and the footer, which is the last child at row 3. Its total is 59 + 3723 = 3782
    // seconds, or 01:03:02, and the call that wasn't connected counts but adds no time.
    QCOMPARE(model.rowCount(today), 4);
    verifyFooter(model.index(3, 0, today), "Anzahl: 3", "01:03:02");
    const QModelIndex yesterdayFooter = model.index(1, 0, model.index(1, 0));
    QCOMPARE(yesterdayFooter.siblingAtColumn(columnOf(model, "cxGridAllDBTableView1Dauer")).data(),
             QVariant("00:00:30"));

    // Closes everything first, so the checks below show that expandFirstGroup opens the newest
    // group and leaves the next one closed.
    page->collapseAll();
    QVERIFY(!grid()->isExpanded(today));
    page->expandFirstGroup();
    QVERIFY(grid()->isExpanded(today));
    QVERIFY(!grid()->isExpanded(model.index(1, 0)));
}

// The grid shows the open groups' calls below their group's row and nothing of a closed group;
// the group's mark, a double click and the arrow keys open and close it as in a tree.
void TstCallList::groupsOpenAndCloseByMouseAndKeys() {
    showThreeGroups();
    QCOMPARE(shownKinds(), QString("GCCFGCFGCF"));
    const CallListModel& model = *page->model();
    const QModelIndex today = model.index(0, 0);
    const QModelIndex yesterday = model.index(1, 0);

    // Closing "Gestern" takes its call and footer out of the flat rows, so GCCF GCF GCF becomes
    // GCCF G GCF. Left closes a focused group and Plus opens it again.
    grid()->setCurrentTreeIndex(yesterday);
    QTest::keyClick(grid(), Qt::Key_Left);
    QCOMPARE(shownKinds(), QString("GCCFGGCF"));
    QTest::keyClick(grid(), Qt::Key_Plus);
    QCOMPARE(shownKinds(), QString("GCCFGCFGCF"));
    // on a call, Left goes to its group's row, and a second Left closes the group
    grid()->setCurrentTreeIndex(model.index(1, 0, today));
    QTest::keyClick(grid(), Qt::Key_Left);
    QCOMPARE(grid()->currentTreeIndex().siblingAtColumn(0), today);
    QTest::keyClick(grid(), Qt::Key_Left);
    QCOMPARE(shownKinds(), QString("GGCFGCF"));

    // Today's group is the first row, so it keeps its place while the rows below come and go, and
    // one rectangle serves all the clicks that follow.
    const QRect todayRow = grid()->visualRect(grid()->model()->index(0, 0));
    // Eight pixels from the left edge hits the mark that opens and closes the group. The label is
    // clicked 60 pixels in, where a single click must not do that.
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, QPoint(8, todayRow.center().y()));
    QCOMPARE(shownKinds(), QString("GCCFGCFGCF"));
    // a click on the label only focuses; a double click closes
    const QPoint label(todayRow.left() + 60, todayRow.center().y());
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, label);
    QCOMPARE(shownKinds(), QString("GCCFGCFGCF"));
    QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, label);
    QCOMPARE(shownKinds(), QString("GGCFGCF"));
    QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, label);

    // a call written meanwhile appears in its open group, the closed one stays closed
    grid()->collapse(model.index(2, 0));
    // At 10:00 this call is newer than today's other two and goes on top. The refresh reads the
    // journal again, so the page has to restore which groups were open and which closed.
    addRows({{daysAgo(0, QTime(10, 0)), "kom", "0300", "10"}});
    QVERIFY(waitForReads(*page));
    QTRY_COMPARE(shownKinds(), QString("GCCCFGCFG"));
    QCOMPARE(numbers().mid(0, 3), (QStringList{"0300", "0301", "0302"}));
}

// The window asks for its first group soon after it is shown, maybe before the journal is
// ready or while it is empty: the group opens once there is one.
void TstCallList::firstGroupAskedForBeforeAnyCallOpensWithTheFirstCall() {
    // There is no group to open yet. The page has to remember the request until the first call
    // arrives.
    page->expandFirstGroup();
    QCOMPARE(page->model()->rowCount(), 0);
    addRows({{daysAgo(0), "kom", "0301", "10"}});
    QVERIFY(grid()->isExpanded(page->model()->index(0, 0)));
    QVERIFY(waitForReads(*page));
    QCOMPARE(shownKinds(), QString("GCF"));
    // asked for once: a group the user closed stays closed
    grid()->collapseAll();
    // This second refresh shows that the remembered request was used up. If it were still pending,
    // the group would open again after the user closed it.
    addRows({{daysAgo(0), "kom", "0302", "10"}});
    QVERIFY(!grid()->isExpanded(page->model()->index(0, 0)));
}

// The grid takes a group's calls a slice per pass of the event loop, in order, and the list
// counts as reading until all are shown; focusing a call not yet shown shows it at once.
void TstCallList::aLargeGroupIsShownASliceAtATime() {
    addCallsToday(7, 1, "R");
    addRows({{daysAgo(1), "kom", "gestern", "10"}});
    // A small slice makes the steps visible: seven calls and a footer are eight rows, which arrive
    // as 3, 3 and 2.
    grid()->rows()->setRowsPerPass(3);
    const CallListModel& model = *page->model();
    QList<int> slices; // the calls and footers each change of the grid's rows brought
    connect(grid()->model(), &QAbstractItemModel::rowsInserted, this,
            [&](const QModelIndex&, int first, int last) {
                // The signal comes after the insertion, so the new rows can already be looked up.
                // Insertions that start with a group row are left out, because the slices to be
                // counted are those of calls and footers.
                if (shownKinds().at(first) != u'G')
                    slices << last - first + 1;
            });
    page->expandFirstGroup();
    QVERIFY(page->reading());
    QVERIFY(waitForReads(*page));
    QCOMPARE(shownKinds(), QString("GCCCCCCCF"));
    QCOMPARE(slices, (QList<int>{3, 3, 2}));

    grid()->collapseAll();
    page->expandAll();
    // The calls are already in the model from the first opening, so the first slice of three shows
    // at once and the remaining rows wait for the event loop. The last G is yesterday's group,
    // whose call isn't shown yet.
    QCOMPARE(shownKinds(), QString("GCCCG"));
    // Child 6 is today's oldest call, R0, and lies beyond the slice shown so far. With the group's
    // row above it, it becomes row 7 of the grid.
    grid()->setCurrentTreeIndex(model.index(6, 0, model.index(0, 0)));
    QCOMPARE(grid()->currentIndex().row(), 7);
    QCOMPARE(page->focusedRow().CallerID, QString("R0"));
    QVERIFY(waitForReads(*page));
    QCOMPARE(shownKinds(), QString("GCCCCCCCFGCF"));
}

void TstCallList::previewKeepsGroupAndFooterRowsOneLineHigh() {
    showThreeGroups();
    const auto height = [this](int row) {
        return grid()->rowHeight(row);
    };
    QCOMPARE(height(1), height(0));
    // Rows are GCCFGCFGCF here, so 1, 2 and 5 are calls, 3 is a footer and 4 a group. The calls
    // grow although none of them has a note: the preview line belongs to the setting and not to
    // the text.
    page->findChild<QToolButton*>("TBALNotizen")->click();
    QVERIFY(height(1) > height(0));
    QCOMPARE(height(2), height(1));
    QCOMPARE(height(3), height(0)); // footer
    QCOMPARE(height(4), height(0)); // the next group
    QVERIFY(height(5) > height(0));
    // a group opened now shows its calls with their preview lines too
    grid()->collapseAll();
    grid()->expand(page->model()->index(1, 0));
    QCOMPARE(shownKinds(), QString("GGCFG"));
    QVERIFY(height(2) > height(1));
    QCOMPARE(height(3), height(1));
    // Switching the preview off has to bring all rows back to one height, including those of the
    // group opened while it was on.
    page->findChild<QToolButton*>("TBALNotizen")->click();
    for (int row = 0; row < grid()->model()->rowCount(); ++row)
        QCOMPARE(height(row), height(0));
}

void TstCallList::windowsReadBackInJournalOrder() {
    // more rows than the cached windows hold, ten at a time with the same Zeitpunkt
    const int rows = (CallListModel::CachedWindows + 4) * CallListModel::WindowRows + 7;
    // Ten calls share each second, so Zeitpunkt alone doesn't fix their order and rowid has to
    // decide. Without that second key, calls could be repeated or left out where one window ends
    // and the next begins.
    addCallsToday(rows, 10, "");
    QStringList expected;
    QSqlQuery q = data->dm.Database().select(
        "SELECT CallerID FROM CallLog ORDER BY Zeitpunkt DESC, rowid DESC");
    while (q.next())
        expected << q.value(0).toString();
    // Ends the query on the test's side before the page starts to read the same table.
    q.finish();
    page->refresh();
    QCOMPARE(numbers(), expected);
    const CallListModel& model = *page->model();
    const QModelIndex today = model.index(0, 0);
    // The extra row is the footer, at index `rows` after the calls 0 to rows - 1. Column 1 in the
    // next check is Zeitpunkt, where the count stands.
    QCOMPARE(model.rowCount(today), rows + 1);
    QCOMPARE(model.index(rows, 1, today).data(), QVariant(QStringLiteral("Anzahl: %1").arg(rows)));
    // the first window was evicted on the way down and is read again
    QTRY_COMPARE(model.index(0, columnOf(model, RufnummerColumn), today).data().toString(),
                 expected.first());
}

// Opening a group asks the reader for its rows and count; the GUI thread reads nothing.
void TstCallList::openingAGroupReadsItElsewhere() {
    addRows({{daysAgo(0), "kom", "0301", "10"},
             {daysAgo(1, QTime(9, 0)), "kom", "0302", "10", "", true, 30},
             {daysAgo(1, QTime(8, 0)), "kom", "0303", "10", "", true, 12}});
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    CallListModel& model = *page->model();
    // the grid reads groups until they fill it
    QTRY_COMPARE(model.rowCount(), 2);
    const QModelIndex yesterday = model.index(1, 0);
    grid()->expand(yesterday);
    // nothing arrives until the program handles its events again
    QCOMPARE(model.rowCount(yesterday), 0);
    QVERIFY(page->reading());
    QVERIFY(waitForReads(*page));
    // Two calls and the footer. The durations add up to 30 + 12 = 42 seconds.
    QCOMPARE(model.rowCount(yesterday), 3);
    verifyFooter(model.index(2, 0, yesterday), "Anzahl: 2", "00:00:42");
}

// A group of many windows: once counted, the scroll bar spans all its calls, and both the
// scroll bar and the mouse wheel bring its oldest call and its footer into view.
void TstCallList::scrollingShowsTheWholeGroupDownToItsOldestCall() {
    // Five full windows and a started sixth, so the end of the group lies far outside what the
    // first reads bring and the last window is a short one.
    const int rows = 5 * CallListModel::WindowRows + 3;
    addCallsToday(rows, 1, "R");
    addRows({{daysAgo(1), "kom", "gestern", "10"}});
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    page->expandFirstGroup();
    QVERIFY(waitForReads(*page));
    CallListModel& model = *page->model();
    const QModelIndex today = model.index(0, 0);
    QCOMPARE(model.rowCount(today), rows + 1);
    const QModelIndex footer =
        model.index(rows, columnOf(model, "cxGridAllDBTableView1Zeitpunkt"), today);
    QCOMPARE(footer.data(), QVariant(QStringLiteral("Anzahl: %1").arg(rows)));
    // Calls run newest first, so child r holds the caller R(rows - 1 - r). Child 0 is the highest
    // number and child rows - 1 is R0.
    const QModelIndex oldest = model.index(rows - 1, columnOf(model, RufnummerColumn), today);
    // Position alone isn't enough: a row can be in view while its window is still being read. So
    // the call must also have its number. Handling events first lets reads and scrolling that are
    // under way take effect.
    const auto oldestShown = [&] {
        QCoreApplication::processEvents();
        return grid()->viewport()->rect().contains(shownRect(oldest)) &&
               grid()->viewport()->rect().contains(shownRect(footer)) &&
               oldest.data().toString() == "R0";
    };
    QScrollBar* bar = grid()->verticalScrollBar();
    QVERIFY(!oldestShown());

    // the scroll bar dragged to its end
    bar->setValue(bar->maximum());
    QTRY_VERIFY(oldestShown());

    // the mouse wheel, notch by notch from the top
    bar->setValue(0);
    QVERIFY(!oldestShown());
    const QPoint centre = grid()->viewport()->rect().center();
    // The limit of twice the number of rows ends the loop even if the wheel moved nothing. One
    // notch is 120 units, negative for downwards.
    for (int notch = 0; notch < 2 * rows && bar->value() < bar->maximum(); ++notch) {
        QWheelEvent wheel(centre, grid()->viewport()->mapToGlobal(centre), {}, {0, -120},
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(grid()->viewport(), &wheel);
        QCoreApplication::processEvents();
    }
    QTRY_VERIFY(oldestShown());
    // every call on the way down was read, none shown empty
    for (int r = 0; r < rows; r += CallListModel::WindowRows / 2)
        QCOMPARE(model.index(r, columnOf(model, RufnummerColumn), today).data().toString(),
                 QStringLiteral("R%1").arg(rows - 1 - r));
}

void TstCallList::doubleClickDialsOnlyFromRufnummer() {
    addRows({{daysAgo(0), "geh", "10", "0221555", "", true, 12, "Rückruf erbeten"}});
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    focusFirstCall();
    QSignalSpy dial(page.get(), &CallListPage::dialRequested);
    QSignalSpy note(page.get(), &CallListPage::noteRequested);
    // Counts the double clicks that reached the grid. With it, a missing dial or note signal means
    // the column ignored the click, not that the click went astray.
    QSignalSpy raw(grid(), &QAbstractItemView::doubleClicked);
    const CallListModel& model = *page->model();
    const QModelIndex row = model.index(0, 0, model.index(0, 0));
    auto doubleClick = [&](const char* column) {
        const QRect cell = shownRect(row.siblingAtColumn(columnOf(model, column)));
        QVERIFY(cell.isValid());
        // a double click follows a press on the same cell
        QTest::mousePress(grid()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
    };
    // A cell with no action of its own: the click arrives, but neither signal follows. Rufnummer
    // then dials and Images asks for the note.
    doubleClick("cxGridAllDBTableView1Dauer");
    QCOMPARE(raw.size(), 1);
    QCOMPARE(dial.size(), 0);
    QCOMPARE(note.size(), 0);
    doubleClick("cxGridAllDBTableView1Rufnummer");
    QCOMPARE(raw.size(), 2);
    QCOMPARE(dial.size(), 1);
    QCOMPARE(dial.first().first().toString(), QString("0221555"));
    doubleClick("cxGridAllDBTableView1Images");
    QCOMPARE(note.size(), 1);
    QCOMPARE(dial.size(), 1);
}

void TstCallList::contextMenuNoteCaptionAndCommands() {
    addRows({{daysAgo(0, QTime(10, 0)),
              "kom",
              "0301",
              "10",
              "Anna Berg",
              true,
              {},
              "Bitte zurückrufen"},
             {daysAgo(0, QTime(9, 0)), "geh", "10", "0302", "Ben"}});
    auto* popup = page->findChild<QMenu*>("PopupAnrufliste");
    QAction* noteEntry = action("PUNotiz");
    // The caption is set when the menu is about to show. Emitting the signal does that for the
    // focused row without opening a menu that would have to be closed again.
    auto captionFor = [&](int row) {
        openFirstGroup();
        grid()->setCurrentTreeIndex(page->model()->index(row, 0, page->model()->index(0, 0)));
        Q_EMIT popup->aboutToShow();
        return noteEntry->text();
    };
    QCOMPARE(captionFor(0), QString("Gesprächsnotiz &bearbeiten"));
    QCOMPARE(captionFor(1), QString("Gesprächsnotiz &hinterlegen"));
    // Back to the first row, to see that the caption also changes from "hinterlegen" to
    // "bearbeiten" and isn't just set once.
    QCOMPARE(captionFor(0), QString("Gesprächsnotiz &bearbeiten"));

    // the note is the note icon's hint
    const QModelIndex noteCell = grid()->currentTreeIndex().siblingAtColumn(
        columnOf(*page->model(), "cxGridAllDBTableView1Images"));
    QCOMPARE(noteCell.data(Qt::ToolTipRole), QVariant("Bitte zurückrufen"));
    QCOMPARE(noteCell.data(CallListModel::ImageIndexRole).toInt(), 1);
    QVERIFY(!noteCell.siblingAtRow(1).data(Qt::ToolTipRole).isValid());

    const CallListRow row = page->focusedRow();
    QVERIFY(row.valid);
    QCOMPARE(row.Rufnummer, QString("0301"));
    QCOMPARE(row.Name, QString("Anna Berg"));
    QCOMPARE(row.Notiz, QString("Bitte zurückrufen"));
    QCOMPARE(row.Zeitpunkt, daysAgo(0, QTime(10, 0)).toString("dd.MM.yyyy hh:mm:ss"));

    QSignalSpy dial(page.get(), &CallListPage::dialRequested);
    QSignalSpy edit(page.get(), &CallListPage::editBeforeCallRequested);
    QSignalSpy contact(page.get(), &CallListPage::contactRequested);
    QSignalSpy speedDial(page.get(), &CallListPage::speedDialRequested);
    QSignalSpy note(page.get(), &CallListPage::noteRequested);
    QSignalSpy mail(page.get(), &CallListPage::mailRequested);
    // Seven entries, and each has a result checked below: six signals and the clipboard. A new
    // entry fails here until it gets a check of its own.
    QCOMPARE(popup->actions().size(), 7);
    for (QAction* a : popup->actions())
        a->trigger();
    // value(0) gives an empty argument list when the signal didn't come, so a missing signal is a
    // failed comparison and not an access past the end.
    QCOMPARE(dial.value(0), (QVariantList{"0301"}));
    QCOMPARE(edit.value(0), (QVariantList{"0301"}));
    QCOMPARE(contact.value(0), (QVariantList{"0301", 0}));
    QCOMPARE(speedDial.value(0), (QVariantList{"0301", "Anna Berg"}));
    QCOMPARE(note.size(), 1);
    QCOMPARE(mail.size(), 1);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("0301"));
}

void TstCallList::nameCellButtonAsksForTheContact() {
    addRows({{daysAgo(0, QTime(10, 0)), "kom", "0301", "10", "Anna Berg"},
             {daysAgo(0, QTime(9, 0)), "kom", "0302", "10", "Ben"}});
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    const QModelIndex first = focusFirstCall(NameColumn);
    QSignalSpy contact(page.get(), &CallListPage::contactRequested);
    // Taken from the focused cell's neighbour below, so it is the Name cell of Ben's row. The same
    // spot is clicked twice: first to move the focus there, then to press the button.
    const QRect second = shownRect(first.siblingAtRow(1));
    // the button belongs to the focused row only: elsewhere the click just moves the focus
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                      CallListDelegate::ellipsisRect(second).center());
    QCOMPARE(contact.size(), 0);
    QCOMPARE(page->focusedRow().Rufnummer, QString("0302"));
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                      CallListDelegate::ellipsisRect(second).center());
    QCOMPARE(contact.size(), 1);
    QCOMPARE(contact.first(), (QVariantList{"0302", 0}));
}

// A row an earlier version wrote with the caller's name as the line sent it: the bidi
// override must not turn the shown text around, nor a zero-width space hide in it.
void TstCallList::oldRowsShowNoFormatCharacters() {
    // The name begins with a right-to-left override and a zero-width space and ends with a Hebrew
    // letter. The expected text lacks the first two and keeps the letter, so control characters go
    // while real right-to-left text stays.
    addRows({{daysAgo(0), "kom", "0301", "10", QString::fromUtf8("\u202e\u200bgreB annA \u05d0")}});
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    const QModelIndex cell = focusFirstCall(NameColumn);
    const auto* cells = qobject_cast<QStyledItemDelegate*>(grid()->itemDelegate());
    QVERIFY(cells);
    // Compares what the delegate would draw for the cell's value, since that is the text the user
    // sees.
    QCOMPARE(cells->displayText(cell.data(), QLocale()), QString::fromUtf8("greB annA \u05d0"));
}

void TstCallList::notePreviewAndHint() {
    addRows({{daysAgo(0), "kom", "0301", "10", "", false, {}, "<b>Rückruf</b> morgen"}});
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    const QModelIndex cell = focusFirstCall();
    const int plainHeight = shownRect(cell).height();
    auto* notes = page->findChild<QToolButton*>("TBALNotizen");
    // The hint names what the next click will do, so it changes with each click: "einblenden"
    // while the notes are hidden, "ausblenden" while they are shown.
    QCOMPARE(notes->toolTip(), QString("Gesprächsnotizen einblenden"));
    notes->click();
    QCOMPARE(notes->toolTip(), QString("Gesprächsnotizen ausblenden"));
    QTRY_VERIFY(shownRect(cell).height() > plainHeight);
    // The note holds markup, but the preview line shows its plain text: "<b>Rückruf</b> morgen"
    // becomes "Rückruf morgen".
    QCOMPARE(cell.data(CallListModel::PreviewRole), QVariant("Rückruf morgen"));
    notes->click();
    QCOMPARE(notes->toolTip(), QString("Gesprächsnotizen einblenden"));
    QTRY_COMPARE(shownRect(cell).height(), plainHeight);
}

void TstCallList::contactRefreshNamesRowsAndKeepsTheFocus() {
    addRows({{daysAgo(0, QTime(10, 0)), "kom", "0301", "10", "unbekannt"},
             {daysAgo(0, QTime(9, 0)), "kom", "02214711", "10"}});
    openFirstGroup();
    grid()->setCurrentTreeIndex(page->model()->index(1, 0, page->model()->index(0, 0)));
    // The second call's number 02214711 equals ArbeitK, the form without the blank. The first call
    // has no matching contact and so must keep the name "unbekannt" stored with it.
    data->dm.Database().exec("INSERT INTO Kontakte (Name, Vorname, Arbeit, ArbeitK) "
                             "VALUES ('Berg', 'Anna', '0221 4711', '02214711')");
    page->refreshContactNames();
    QCOMPARE(callColumn(*page, NameColumn), (QStringList{"unbekannt", "Berg, Anna [Arbeit]"}));
    const CallListRow row = page->focusedRow();
    QCOMPARE(row.Rufnummer, QString("02214711"));
    // The focused row now also carries the contact's id, so the refresh fills in more than the
    // name shown.
    QVERIFY(row.KID > 0);
}

void TstCallList::contactRefreshSkippedWhileTheJournalIsClosed() {
    // This fixture isn't opened, unlike the one from init. The page must accept a closed database,
    // stay empty and raise no message.
    DataModuleFixture closed;
    CallListPage idle(closed.dm);
    idle.refreshContactNames();
    idle.expandAll();
    QCOMPARE(idle.model()->rowCount(), 0);
    QVERIFY(!idle.focusedRow().valid);
    QCOMPARE(prompter.texts(), QStringList());
}

void TstCallList::failedReadIsShownOnceAndAClosedJournalShowsNothing() {
    addRows({{daysAgo(0), "kom", "0301", "10"}, {daysAgo(1), "kom", "0302", "10"}});
    // With the table renamed, each read of the journal fails. The filter, expandAll and
    // expandFirstGroup below could each report that, but the user should see one message.
    data->dm.Database().exec("ALTER TABLE CallLog RENAME TO CallLogWeg");
    QVERIFY(typeFilter(*page, "03"));
    page->expandAll();
    page->expandFirstGroup();
    QTRY_COMPARE(prompter.exceptions().size(), 1);
    // Gives a second report the chance to arrive before the count is checked again.
    QCoreApplication::processEvents();
    QCOMPARE(prompter.exceptions().size(), 1);
    QVERIFY(prompter.exceptions().first().contains("CallLog"));
    QCOMPARE(page->model()->rowCount(), 0);
    // After a failure the model offers no more rows. Otherwise the view would keep asking and fail
    // again each time.
    QVERIFY(!page->model()->canFetchMore({}));
    // The exception was expected, so it is removed here. cleanup would count it as a failure, and
    // so would the last check of this test.
    prompter.clear();

    data->dm.Database().exec("ALTER TABLE CallLogWeg RENAME TO CallLog");
    // A refresh starts afresh after an error, so the list recovers without a new page.
    page->refresh();
    QCOMPARE(numbers(), (QStringList{"0301", "0302"}));
    // A closed database differs from a failing one: the list becomes empty and nothing is
    // reported.
    data->dm.Database().close();
    page->refresh();
    page->expandAll();
    QCOMPARE(page->model()->rowCount(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(prompter.exceptions(), QStringList());
}

void TstCallList::dateGroupsRelativeToToday_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QStringList>("firstLabels");
    QTest::addColumn<QString>("lastMonth");
    // 2026-12-16 is a Wednesday
    QTest::newRow("Wednesday") << QDate(2026, 12, 16)
                               << QStringList{"Heute",        "Gestern",       "Montag",
                                              "Letzte Woche", "Dezember 2026", "November 2026"}
                               << "Dezember 2025";
    // Yesterday was Sunday the 13th. It has its own group, "Letzte Woche" takes the rest of that
    // week, and no weekday group is left between the two.
    QTest::newRow("Monday: yesterday belongs to last week")
        << QDate(2026, 12, 14)
        << QStringList{"Heute", "Gestern", "Letzte Woche", "Dezember 2026", "November 2026"}
        << "Dezember 2025";
    // The 3rd is a Thursday: Tuesday is the 1st and Monday already 30 November. Last week is 23 to
    // 29 November, so no day remains for a "Dezember 2026" group and the months start with
    // November.
    QTest::newRow("this week began in the month before")
        << QDate(2026, 12, 3)
        << QStringList{"Heute", "Gestern", "Dienstag", "Montag", "Letzte Woche", "November 2026"}
        << "Dezember 2025";
}

void TstCallList::dateGroupsRelativeToToday() {
    QFETCH(QDate, today);
    QFETCH(QStringList, firstLabels);
    QFETCH(QString, lastMonth);
    // The day is passed in, so these cases don't depend on the date the test runs.
    const QList<DateGroup> groups = dateGroups(today);
    QStringList labels;
    for (const DateGroup& g : groups)
        labels << g.label;
    QCOMPARE(labels.mid(0, firstLabels.size()), firstLabels);
    // The month groups end with the same month of the year before, followed by "Älter" for
    // everything earlier.
    QCOMPARE(labels.at(labels.size() - 2), lastMonth);
    QCOMPARE(labels.last(), QString("Älter"));
    // Each group has to start earlier than the one before it. "Älter" is left out of the
    // comparison because it is the catch-all at the end.
    for (int i = 1; i < groups.size() - 1; ++i)
        QVERIFY2(groups[i].from < groups[i - 1].from, qPrintable(groups[i].label));
    // midnight starts the new day; a second before it still belongs to yesterday
    const QString midnight = storedDayStart(today);
    QCOMPARE(dateGroupOf(groups, midnight), 0);
    // The last millisecond of the day before belongs to group 1, "Gestern", so a day's start is
    // included in the day and its end isn't shared.
    QCOMPARE(dateGroupOf(groups, today.addDays(-1).toString("yyyy-MM-dd") + " 23:59:59.999"), 1);
    QCOMPARE(dateGroupOf(groups, "1999-01-01 10:00:00.000"), groups.size() - 1);
}

void TstCallList::columnsShownHiddenAndChosenInTheHeaderMenu() {
    const CallListModel& model = *page->model();
    const struct {
        const char* name;
        const char* caption;
        bool shown;
    } expected[] = {
        {"Richtung", "Dir", true},
        {"Zeitpunkt", "Zeitpunkt", true},
        {"Rufnummer", "Rufnummer", true},
        {"CallerID", "CallerID", false},
        {"CalledID", "CalledID", false},
        {"Name", "Name / Bezeichner", true},
        {"Dauer", "Verbindungsdauer", true},
        {"Connect", "Connect", false},
        {"Notiz", "Gesprächsnotiz", false},
        {"Images", "", true},
        {"DauerSek", "Verbindungsdauer in Sekunden", false},
    };
    // Has to come before the loop: a mismatch ends the test here, so the loop can't read past the
    // end of the table.
    QCOMPARE(model.columnCount(), int(std::size(expected)));
    for (int c = 0; c < model.columnCount(); ++c) {
        QCOMPARE(model.headerData(c, Qt::Horizontal, CallListModel::ColumnNameRole).toString(),
                 QString("cxGridAllDBTableView1") + expected[c].name);
        QCOMPARE(model.headerData(c, Qt::Horizontal).toString(), QString(expected[c].caption));
        QCOMPARE(grid()->isColumnHidden(c), !expected[c].shown);
    }
    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString(),
             QString("Richtung (kommend/gehend)"));
    QVERIFY(grid()->header()->sectionsMovable());

    auto* chooser = page->findChild<QMenu*>("PopupSpalten");
    auto* name = chooser->findChild<QAction*>("cxGridAllDBTableView1Name");
    auto* caller = chooser->findChild<QAction*>("cxGridAllDBTableView1CallerID");
    // Notiz is a hidden column like CallerID, but the menu doesn't offer it.
    QVERIFY(!chooser->findChild<QAction*>("cxGridAllDBTableView1Notiz"));
    // Each entry toggles its column, so one trigger hides Name, which was shown, and the other
    // shows CallerID, which was hidden.
    name->trigger();
    caller->trigger();
    QVERIFY(grid()->isColumnHidden(columnOf(model, NameColumn)));
    QVERIFY(!grid()->isColumnHidden(columnOf(model, "cxGridAllDBTableView1CallerID")));
}

// The class with Q_OBJECT stands in this .cpp file, so the code moc generates for it has to be
// included after the class. Without it the test wouldn't link.
QTEST_MAIN(TstCallList)
#include "tst_calllist.moc"

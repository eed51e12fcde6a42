/*
 * Presents the call journal as a tree of two levels: date groups, newest first, and under each its
 * calls and a footer with count and total duration. Little is read ahead: the view's fetchMore()
 * brings in groups and opens them, and data() asks for calls in windows of WindowRows rows kept in
 * `windows`. Journal queries run either at once through readJournal() or by way of read(), which
 * can hand them to the reader and apply the answer later. Each reset raises `generation`, and
 * answers asked for under an earlier one are dropped. Row counts follow from a group's `total` and
 * `firstRows`, so these change only between the matching begin and end calls of the model.
 */
#include "callwindow/calllist/CallListModel.h"

#include "base/AllgProz.h"
#include "callwindow/CallWindowLog.h"
#include "callwindow/calllist/CallListColumns.h"
#include "callwindow/calllist/CallListIcons.h"
#include "callwindow/calllist/StoredDateTime.h"
#include "data/DbConnection.h"

#include <QBrush>
#include <QFont>
#include <QPalette>
#include <QPointer>
#include <QTextDocumentFragment>

namespace qvn {

namespace col = calllistcolumns;

namespace {

// The internal id of top-level indexes. A call or footer carries its group's row + 1 instead, so
// children of group 0 have id 1 and are never taken for groups.
constexpr quintptr GroupId = 0;

// Folds line breaks and runs of blanks into single spaces, so a note of several lines fits on one:
// "a", a line break and "b" become "a b".
QString plainNote(const QString& note) {
    const QString plain =
        Qt::mightBeRichText(note) ? QTextDocumentFragment::fromHtml(note).toPlainText() : note;
    return plain.simplified();
}

QFont boldFont() {
    QFont f;
    f.setBold(true);
    return f;
}

} // namespace

CallListModel::CallListModel(QObject* parent)
    : QAbstractItemModel(parent) {
    connect(&windows, &WindowCacheSignals::readFailed, this, &CallListModel::readFailed);
    // storeWindow() is const and cannot emit the model's own dataChanged(), so it signals through
    // the cache object. Window 2 with 5 rows refreshes rows 2 * WindowRows to 2 * WindowRows + 4
    // of its group.
    connect(&windows, &WindowCacheSignals::windowStored, this,
            [this](int groupRow, int w, int rows) {
                const QModelIndex parent = index(groupRow, 0);
                Q_EMIT dataChanged(index(w * WindowRows, 0, parent),
                                   index(w * WindowRows + rows - 1, columnCount() - 1, parent));
            });
}

// With a null reader read() runs each job at once on the model's own connection.
void CallListModel::setReader(CallListReader* r) {
    reader = r;
}

// Keeps the filter but plans it again, since the plan is made from the journal itself. With a null
// database the list becomes empty.
void CallListModel::setDatabase(DbConnection* database) {
    db = database;
    select(current.filter);
    reload();
}

void CallListModel::setFilter(const CallListFilter& filter) {
    select(filter);
    reload();
}

// Must be followed by a reset, as the groups present were read under the previous selection.
void CallListModel::select(const CallListFilter& filter) {
    // Set before planning, so that `current` belongs to the new filter even when the journal is
    // closed or the plan fails.
    current = {filter, false};
    readJournal([&](DbConnection& journal) { current = calllistsql::plan(journal, filter); });
}

// Call it only between beginResetModel() and endResetModel(). Reads under way hold group rows as
// plain numbers; the new generation keeps their answers from landing in a different group or in
// none.
void CallListModel::resetGroups() {
    ++generation;
    groups.clear();
    windows.clear();
}

void CallListModel::showFirstScreen(const CallListFirstScreen& screen) {
    beginResetModel();
    resetGroups();
    current = screen.selection;
    defs = screen.defs;
    // The screen already names each group that holds rows, so fetchGroup() has nothing left to
    // look for.
    allGroupsRead = true;
    for (const int def : screen.groups) {
        Group group;
        group.def = def;
        groups.push_back(std::move(group));
    }
    // No insert signals are needed inside the reset. The group is not marked as opened: when it
    // goes on beyond these rows, openGroup() still has to read its totals.
    if (!groups.empty())
        takeFirstRows(0, screen.firstRows);
    endResetModel();
}

// Leaves the list empty; the groups return one at a time as the view asks for more. The date
// groups are computed anew because they depend on today's date.
void CallListModel::reload() {
    beginResetModel();
    resetGroups();
    defs = dateGroups(QDate::currentDate());
    allGroupsRead = db == nullptr;
    endResetModel();
}

calllistsql::Range CallListModel::range(const Group& group) const {
    return calllistsql::rangeOf(defs, group.def);
}

// Runs `read` at once. False means that nothing usable was read, whether the journal was closed or
// the query threw; only the latter is reported through readFailed.
bool CallListModel::readJournal(const std::function<void(DbConnection&)>& read) const {
    // a journal closed under the list (shutdown, another data folder) shows nothing, silently
    if (!db || !db->isOpen())
        return false;
    try {
        read(*db);
        return true;
    } catch (const std::exception& e) {
        qCDebug(lcCallWindow) << "a read of the call list failed:" << e.what();
        Q_EMIT windows.readFailed(QString::fromStdString(e.what()));
        return false;
    }
}

// `job` queries the connection it is given and returns a function that puts the result into the
// model. Keep changes to the model out of `job` itself: it may run on the reader's connection, and
// only the returned function is guarded against a list reset in the meantime. `failed` runs
// instead when nothing could be read. `now` forces the direct way for callers that need the result
// on return.
void CallListModel::read(const CallListReader::Read& job, const std::function<void()>& failed,
                         bool now) const {
    if (now || !reader || !CallListReader::canRead(db)) {
        std::function<void()> apply;
        if (readJournal([&](DbConnection& journal) { apply = job(journal); }))
            apply();
        else
            failed();
        return;
    }
    // only for the list as it was when the read was asked for
    const QPointer<const CallListModel> self(this);
    const quint64 asked = generation;
    // A check that hides the member of the same name within this function. The pointer is tested
    // first because the model may be gone when the answer comes.
    const auto current = [self, asked] {
        return self && self->generation == asked;
    };
    reader->post(
        db->filePath(),
        [job, current](DbConnection& journal) -> std::function<void()> {
            return [apply = job(journal), current] {
                if (current())
                    apply();
            };
        },
        [self, current, failed](const QString& message) {
            // A late failure is dropped like a late result; it would otherwise mark a group of the
            // new list as failed.
            if (!current())
                return;
            failed();
            Q_EMIT self->windows.readFailed(message);
        });
}

// Adds the next older group that holds calls, and false means there is none. It looks for the
// newest call before the start of the last group and adds the group that call falls into, so empty
// groups are skipped: if the newest earlier call is weeks old, the groups in between never appear.
bool CallListModel::fetchGroup() {
    if (allGroupsRead)
        return false;
    const QString before = groups.empty() ? QString() : defs[groups.back().def].from;
    std::optional<QString> newest;
    // An empty `before` has two meanings: no limit while no group was read yet, but the end of the
    // list when the last group has no start of its own.
    if (groups.empty() || !before.isEmpty())
        readJournal([&](DbConnection& journal) {
            newest = calllistsql::newestBefore(journal, current, before);
        });
    // A failed read ends up here too, so the view does not repeat the query until the next reset.
    if (!newest) {
        allGroupsRead = true;
        return false;
    }
    const int row = int(groups.size());
    beginInsertRows({}, row, row);
    Group group;
    group.def = dateGroupOf(defs, *newest);
    groups.push_back(std::move(group));
    endInsertRows();
    return true;
}

// The calls known so far, without the footer. `total` is below 0 until the group was counted or
// its first rows turned out to be all of it.
int CallListModel::calls(const Group& group) {
    return group.total >= 0 ? group.total : group.firstRows;
}

void CallListModel::openGroup(int groupRow) {
    Group& g = groups[std::size_t(groupRow)];
    // Set before any read, so that canFetchMore() answers false while the answers are under way.
    g.opened = true;
    if (g.total >= 0)
        return;
    // The first group of showFirstScreen() already has its rows and lacks just the totals.
    // Elsewhere the first rows are asked for before the count.
    if (g.firstRows == 0)
        readWindow(groupRow, 0, false,
                   [this, groupRow](QList<CallRecord> rows) { takeWindow(groupRow, 0, rows); });
    readTotals(groupRow, false);
}

// Keeps the number of rows to skip small. For window 5, if the first row of window 3 is known,
// reading starts at that row and skips 2 * WindowRows; with no known row it starts at the group
// and skips 5 * WindowRows.
calllistsql::WindowStart CallListModel::startOf(const Group& group, std::size_t w) const {
    // from the nearest window above whose first row is known, else from the group's start
    for (std::size_t v = w; v > 0; --v) {
        const RowKey first = v < group.windowFirst.size() ? group.windowFirst[v] : RowKey();
        if (!first.isNull())
            return {first, true, int(w - v) * WindowRows};
    }
    return {{}, false, int(w) * WindowRows};
}

void CallListModel::readWindow(int groupRow, std::size_t w, bool now,
                               const std::function<void(QList<CallRecord>)>& take) const {
    const Group& g = groups[std::size_t(groupRow)];
    auto& window = windows.window(std::size_t(groupRow), w);
    // Repaints ask for the same missing window again and again; `reading` lets one request
    // through. A caller with `now` cannot wait and reads regardless, and the answer still under
    // way then stores the window once more. After a failure the group's windows are not read again
    // until a reset.
    if (g.failed || (window.reading && !now))
        return;
    window.reading = true;
    read(
        [selection = current, range = range(g), start = startOf(g, w),
         take](DbConnection& journal) -> std::function<void()> {
            // The one row more tells takeFirstRows() whether the group goes on; storeWindow()
            // drops it.
            QList<CallRecord> rows =
                calllistsql::window(journal, selection, range, start, WindowRows + 1);
            return [take, rows = std::move(rows)] {
                take(rows);
            };
        },
        [this, groupRow] { groups[std::size_t(groupRow)].failed = true; }, now);
}

void CallListModel::readTotals(int groupRow, bool now) {
    read(
        [this, selection = current, range = range(groups[std::size_t(groupRow)]),
         groupRow](DbConnection& journal) -> std::function<void()> {
            const calllistsql::Totals totals = calllistsql::totals(journal, selection, range);
            return [this, groupRow, totals] {
                takeTotals(groupRow, totals);
            };
        },
        [this, groupRow] { groups[std::size_t(groupRow)].failed = true; }, now);
}

// Expects the extra row to be removed already. The first key is kept with the group as a starting
// point for startOf(); windows not read yet, or read empty, hold a null key, which startOf()
// passes over.
void CallListModel::storeRows(int groupRow, std::size_t w, QList<CallRecord> rows) const {
    Group& g = groups[std::size_t(groupRow)];
    if (g.windowFirst.size() <= w)
        g.windowFirst.resize(w + 1);
    g.windowFirst[w] = rows.isEmpty() ? RowKey() : rows.first().key;
    auto& window = windows.window(std::size_t(groupRow), w);
    window.reading = false;
    windows.touch(window);
    windows.store(window, std::move(rows));
}

void CallListModel::takeWindow(int groupRow, std::size_t w, QList<CallRecord> rows) {
    Group& g = groups[std::size_t(groupRow)];
    const QModelIndex parent = index(groupRow, 0);
    // Only while the group shows no rows are these new to the view. If the totals came first, the
    // rows already exist and just their content is filled in.
    if (g.total < 0 && g.firstRows == 0) {
        // the group's first calls, and its footer when they are all of it
        const bool goesOn = rows.size() > WindowRows;
        // The last row inserted, counted from 0. Three calls that are all of the group give 0 to
        // 3, the footer being row 3; WindowRows + 1 rows give 0 to WindowRows - 1, without the
        // extra row and without a footer.
        beginInsertRows(parent, 0, int(rows.size()) - (goesOn ? 2 : 0));
        takeFirstRows(groupRow, std::move(rows));
        endInsertRows();
        return;
    }
    storeWindow(groupRow, w, std::move(rows));
}

void CallListModel::storeWindow(int groupRow, std::size_t w, QList<CallRecord> rows) const {
    if (rows.size() > WindowRows)
        rows.removeLast();
    const int count = int(rows.size());
    storeRows(groupRow, w, std::move(rows));
    // An empty window would give a range that ends before it starts.
    if (count > 0)
        Q_EMIT windows.windowStored(groupRow, int(w), count);
}

// Changes the row count without telling the view: the caller must surround it with a reset, as
// showFirstScreen() does, or with an insert, as takeWindow() does.
void CallListModel::takeFirstRows(int groupRow, QList<CallRecord> rows) const {
    Group& g = groups[std::size_t(groupRow)];
    // the group's first calls; when they are all of it, its footer too
    const bool goesOn = rows.size() > WindowRows;
    if (goesOn)
        rows.removeLast();
    const int count = int(rows.size());
    // Here the rows themselves give count and duration, and a set `total` makes rowCount() include
    // the footer.
    if (!goesOn) {
        g.total = count;
        g.dauerSekSum = 0;
        for (const CallRecord& r : rows)
            g.dauerSekSum += r.dauerSek;
    }
    g.firstRows = count;
    storeRows(groupRow, 0, std::move(rows));
}

// Brings the shown rows in line with the count, the footer being the + 1. With 50 first rows shown
// and a total of 120, rows 50 to 120 are inserted; with 3 calls and a footer shown and a total of
// 2, row 3 is removed. `total` changes between begin and end because rowCount() is derived from
// it.
void CallListModel::takeTotals(int groupRow, const calllistsql::Totals& totals) {
    Group& g = groups[std::size_t(groupRow)];
    const QModelIndex parent = index(groupRow, 0);
    const int before = rowCount(parent);
    const int after = totals.rows + 1;
    // the journal may have changed between the group's first rows and its count
    if (after > before) {
        beginInsertRows(parent, before, after - 1);
        g.total = totals.rows;
        g.dauerSekSum = totals.dauerSek;
        endInsertRows();
    } else if (after < before) {
        beginRemoveRows(parent, after, before - 1);
        g.total = totals.rows;
        g.dauerSekSum = totals.dauerSek;
        endRemoveRows();
    } else {
        g.total = totals.rows;
        g.dauerSekSum = totals.dauerSek;
    }
    // the footer's figures
    Q_EMIT dataChanged(index(after - 1, 0, parent), index(after - 1, columnCount() - 1, parent));
}

// Null for the footer, for a row whose window has not arrived and after a failed read. With `now`
// false a missing window is asked for and dataChanged() follows once it is stored. The pointer
// leads into the cached window, which a later store replaces, so use it at once and do not keep
// it.
const CallRecord* CallListModel::callAt(int groupRow, int row, bool now) const {
    if (row >= calls(groups[std::size_t(groupRow)]))
        return nullptr;
    const auto w = std::size_t(row / WindowRows);
    if (!windows.isLoaded(std::size_t(groupRow), w))
        readWindow(groupRow, w, now, [this, groupRow, w](QList<CallRecord> rows) {
            storeWindow(groupRow, w, std::move(rows));
        });
    const QList<CallRecord>* rows = windows.use(std::size_t(groupRow), w);
    if (!rows)
        return nullptr;
    const int inWindow = row % WindowRows;
    // The window can be shorter than the total promises when the journal changed between the two
    // reads.
    return inWindow < rows->size() ? &rows->at(inWindow) : nullptr;
}

QString CallListModel::groupLabel(const RowKey& key) const {
    return defs[dateGroupOf(defs, key.zeitpunkt)].label;
}

// Reads groups as needed to find the label's row, or gives -1. For a label not in `defs`, `wanted`
// is one past the last definition, so the remaining groups are all read before -1 is returned.
int CallListModel::groupRow(const QString& label) {
    const auto def = std::find_if(defs.cbegin(), defs.cend(),
                                  [&](const DateGroup& d) { return d.label == label; });
    const int wanted = int(def - defs.cbegin());
    const auto rowOfWanted = [&] {
        for (std::size_t i = 0; i < groups.size(); ++i)
            if (groups[i].def == wanted)
                return int(i);
        return -1;
    };
    // Groups come newest first: reading stops once the wanted or a later one was read. A view
    // may read further groups while one is inserted, so the wanted one need not be the last.
    int row = rowOfWanted();
    while (row < 0 && (groups.empty() || groups.back().def < wanted) && fetchGroup())
        row = rowOfWanted();
    return row;
}

// Reads the groups alone; their calls still wait for openGroup().
void CallListModel::fetchAllGroups() {
    while (fetchGroup()) {
    }
}

// Finds the index of a stored call, reading whatever is missing at once because the caller needs
// the index on return. An invalid index means the call is filtered out, gone or could not be read.
QModelIndex CallListModel::locate(const RowKey& key) {
    if (key.isNull())
        return {};
    // a row the filter leaves out is not looked for among the groups
    bool passes = false;
    if (!readJournal(
            [&](DbConnection& journal) { passes = calllistsql::passes(journal, current, key); }) ||
        !passes)
        return {};
    const int row = groupRow(groupLabel(key));
    if (row < 0)
        return {};
    Group& g = groups[std::size_t(row)];
    int position = 0;
    if (!readJournal([&](DbConnection& journal) {
            // The number of calls before it in the group is its row: with 7 before it, it is row
            // 7.
            position = calllistsql::rowsBefore(journal, current, range(g), key);
        }))
        return {};
    // the row lies beyond the group's first calls: count it now, so that it is shown
    if (position >= calls(g) && g.total < 0)
        readTotals(row, true);
    const CallRecord* c = callAt(row, position, true);
    // Position and row come from separate reads; comparing the keys makes sure that a journal
    // changed in between does not yield a neighbouring call.
    if (!c || !(c->key == key))
        return {};
    return index(position, 0, index(row, 0));
}

// An invalid index counts as a group. The footer is the row right after the last call and exists
// only once the total is known.
CallListModel::RowKind CallListModel::kind(const QModelIndex& index) const {
    if (!index.isValid() || index.internalId() == GroupId)
        return RowKind::Group;
    const Group& g = groups[std::size_t(index.internalId() - 1)];
    return index.row() < calls(g) ? RowKind::Call : RowKind::Footer;
}

// Unlike data(), this reads a missing window before it returns, so null does not mean "still on
// its way".
const CallRecord* CallListModel::call(const QModelIndex& index) const {
    if (!index.isValid() || kind(index) != RowKind::Call)
        return nullptr;
    return callAt(int(index.internalId() - 1), index.row(), true);
}

QModelIndex CallListModel::index(int row, int column, const QModelIndex& parent) const {
    // Checks row and column against rowCount() and columnCount(), so a footer has no index before
    // the group's total is known.
    if (!hasIndex(row, column, parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, column, GroupId);
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex CallListModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == GroupId)
        return {};
    return createIndex(int(child.internalId() - 1), 0, GroupId);
}

// Children hang on column 0 of a group; calls and footers have none.
int CallListModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return int(groups.size());
    if (parent.column() != 0 || parent.internalId() != GroupId)
        return 0;
    const Group& g = groups[std::size_t(parent.row())];
    return g.total >= 0 ? g.total + 1 : g.firstRows;
}

int CallListModel::columnCount(const QModelIndex&) const {
    return col::Count;
}

// Answers true before anything was read, so that the view offers to expand a group with no rows
// yet and asks the root for its first group.
bool CallListModel::hasChildren(const QModelIndex& parent) const {
    if (!parent.isValid())
        return !groups.empty() || !allGroupsRead;
    return parent.column() == 0 && parent.internalId() == GroupId;
}

bool CallListModel::canFetchMore(const QModelIndex& parent) const {
    if (!parent.isValid())
        return !allGroupsRead;
    if (parent.internalId() != GroupId)
        return false;
    const Group& g = groups[std::size_t(parent.row())];
    return !g.opened && !g.failed;
}

// The check keeps a repeated request from opening a group twice; fetchGroup() does its own for the
// root.
void CallListModel::fetchMore(const QModelIndex& parent) {
    if (!parent.isValid())
        fetchGroup();
    else if (canFetchMore(parent))
        openGroup(parent.row());
}

QVariant CallListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    // Answered before any call is looked up: the delegate asks for the kind in painting and
    // sizing, and that must not start a read.
    if (role == RowKindRole)
        return int(kind(index));
    if (index.internalId() == GroupId)
        return groupData(groups[std::size_t(index.row())], index.column(), role);
    const Group& g = groups[std::size_t(index.internalId() - 1)];
    if (index.row() >= calls(g))
        return footerData(g, index.column(), role);
    // a call not read yet is shown once its window arrives
    const CallRecord* c = callAt(int(index.internalId() - 1), index.row(), false);
    return c ? callData(*c, index.column(), role) : QVariant();
}

// Gives no Qt::DisplayRole text, so the label is not drawn a second time inside a column.
QVariant CallListModel::groupData(const Group& group, int, int role) const {
    switch (role) {
    case GroupLabelRole: // the view paints it across the row
        return defs[group.def].label;
    case Qt::FontRole:
        return boldFont();
    default:
        return {};
    }
}

QVariant CallListModel::footerData(const Group& group, int column, int role) const {
    if (role == Qt::FontRole)
        return boldFont();
    if (role == Qt::BackgroundRole)
        return QBrush(QPalette().color(QPalette::AlternateBase));
    if (role != Qt::DisplayRole)
        return {};
    // The footer row exists only with a known total, so the -1 of an uncounted group is not shown
    // here.
    if (column == col::Zeitpunkt)
        return QStringLiteral("Anzahl: %1").arg(group.total);
    if (column == col::Dauer)
        return TAllgProz::SecondsToHMS(group.dauerSekSum);
    return {};
}

QVariant CallListModel::callData(const CallRecord& call, int column, int role) const {
    namespace icons = calllisticons;
    // The same choice of image as for Qt::DecorationRole below, but as a number. A call counts as
    // connected when it has a connect time.
    if (role == ImageIndexRole) {
        if (column == col::Richtung)
            return int(icons::directionImage(call.richtung, !call.connect.isEmpty()));
        if (column == col::Images)
            return call.notiz.isEmpty() ? int(icons::NoImage) : int(icons::NoteImage);
        return {};
    }
    if (role == Qt::DecorationRole) {
        if (column == col::Richtung)
            return icons::directionPixmap(
                icons::directionImage(call.richtung, !call.connect.isEmpty()));
        if (column == col::Images && !call.notiz.isEmpty())
            return icons::notePixmap();
        return {};
    }
    if (role == Qt::ToolTipRole) {
        // The tooltip gets the note as it is stored, whereas preview and note column show it
        // through plainNote().
        if (column == col::Images)
            return call.notiz.isEmpty() ? QVariant() : QVariant(call.notiz);
        // a text cut at the column's edge reads whole in the tooltip
        const QString text = callData(call, column, Qt::DisplayRole).toString();
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    if (role == PreviewRole)
        return plainNote(call.notiz);
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case col::Zeitpunkt:
        return shownDateTime(call.key.zeitpunkt);
    case col::Rufnummer:
        return call.rufnummer;
    case col::CallerID:
        return call.callerId;
    case col::CalledID:
        return call.calledId;
    case col::Name:
        return call.name;
    case col::Dauer:
        return call.dauer;
    case col::Connect:
        return shownDateTime(call.connect);
    case col::Notiz:
        return plainNote(call.notiz);
    case col::DauerSek:
        // A call without a duration text shows an empty cell instead of 0.
        return call.dauer.isEmpty() ? QVariant() : QVariant(call.dauerSek);
    // Direction and image columns have no text; the delegate draws them from the decoration.
    default:
        return {};
    }
}

QVariant CallListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Also keeps column() from being asked for a section outside the columns.
    if (orientation != Qt::Horizontal || section < 0 || section >= col::Count)
        return {};
    const col::ColumnDef& c = col::column(section);
    switch (role) {
    case Qt::DisplayRole:
        return c.caption;
    case Qt::ToolTipRole:
        return c.hint;
    case Qt::DecorationRole:
        return section == col::Images ? QVariant(QIcon(calllisticons::notePixmap())) : QVariant();
    case ColumnNameRole:
        return c.objectName;
    default:
        return {};
    }
}

Qt::ItemFlags CallListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags shown = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // the view then neither remembers a call as expanded nor asks it for children: opening
    // every group stays a walk over the calls, not a persistent index for each of them
    return index.internalId() == GroupId ? shown : shown | Qt::ItemNeverHasChildren;
}

} // namespace qvn

/*
 * Shows the two-level tree of CallListModel, groups with their calls, as one flat list of rows.
 * For each group m_groups keeps its flat row, whether it is open and how many of its calls are
 * shown; countRows() derives the rows from the other two, and the index mapping rests on them.
 * Changes in the tree arrive as signals and are passed on as flat insertions and removals. Calls
 * of open groups appear in batches through reveal(), which a timer continues, so a shown count may
 * lag behind the tree. A closed group has a shown count of zero.
 */
#include "callwindow/calllist/CallListRows.h"

#include "callwindow/calllist/CallListModel.h"

#include <algorithm>
#include <utility>

namespace qvn {

CallListRows::CallListRows(CallListModel* calls, QObject* parent)
    : QAbstractProxyModel(parent)
    , m_calls(calls) {
    QAbstractProxyModel::setSourceModel(calls);
    m_groups.resize(std::size_t(calls->rowCount()));
    countRows();
    connectTree();
    m_revealTimer.setSingleShot(true);
    // With an interval of 0 the next batch runs from the event loop, which leaves room for input
    // and painting between batches.
    m_revealTimer.setInterval(0);
    connect(&m_revealTimer, &QTimer::timeout, this, &CallListRows::reveal);
}

void CallListRows::connectTree() {
    connect(m_calls, &QAbstractItemModel::modelAboutToBeReset, this,
            &CallListRows::beginResetModel);
    connect(m_calls, &QAbstractItemModel::modelReset, this, [this] {
        // a reading anew shows its groups closed, as a tree view does
        m_groups.assign(std::size_t(m_calls->rowCount()), Group());
        countRows();
        // The groups are closed now, so a batch still due has nothing to show.
        m_revealTimer.stop();
        endResetModel();
    });
    connect(m_calls, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex& parent, int first, int last) {
                if (!parent.isValid())
                    groupsAboutToBeInserted(first, last);
                else
                    callsAboutToBeInserted(parent.row(), first, last);
            });
    connect(m_calls, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& parent, int first, int last) {
                // The matching "about to" handler left here what it announced. A count of 0 means
                // that no flat row was announced, so endInsertRows() must not be called. Taking
                // the value out keeps it from being applied to a later insertion.
                const Pending done = std::exchange(m_pending, {});
                if (done.count > 0) {
                    if (done.group < 0)
                        m_groups.insert(m_groups.begin() + first, std::size_t(last - first + 1),
                                        Group());
                    else
                        m_groups[std::size_t(done.group)].shownCalls += done.count;
                    countRows();
                    endInsertRows();
                }
                // calls added after the shown ones
                if (parent.isValid())
                    reveal();
            });
    connect(m_calls, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex& parent, int first, int last) {
                // the tree removes calls only (a count smaller than its first rows); groups go
                // with a reset
                if (parent.isValid())
                    callsAboutToBeRemoved(parent.row(), first, last);
            });
    connect(m_calls, &QAbstractItemModel::rowsRemoved, this, [this] {
        const Pending done = std::exchange(m_pending, {});
        // Nothing was announced because the removed calls were not shown; an end without its begin
        // would upset the attached views.
        if (done.count == 0)
            return;
        m_groups[std::size_t(done.group)].shownCalls -= done.count;
        countRows();
        endRemoveRows();
    });
    connect(m_calls, &QAbstractItemModel::dataChanged, this, &CallListRows::treeDataChanged);
}

// Must run after a change to the groups, their open state or their shown counts, and before the
// matching end call, so that views find the new rows. Example: an open group with 3 shown calls, a
// closed one and an open one with 2 start at the rows 0, 4 and 5, and m_rows is 8.
void CallListRows::countRows() {
    int row = 0;
    for (Group& g : m_groups) {
        g.row = row;
        row += 1 + (g.open ? g.shownCalls : 0);
    }
    m_rows = row;
}

// Finds the first group that starts after the row and steps back one. With starts at 0, 4 and 5,
// row 3 belongs to group 0 and row 5 to group 2. The search needs ascending starts, which
// countRows() ensures.
int CallListRows::groupAt(int row) const {
    const auto after = std::upper_bound(m_groups.cbegin(), m_groups.cend(), row,
                                        [](int r, const Group& g) { return r < g.row; });
    return int(after - m_groups.cbegin()) - 1;
}

// The last flat row of the group, which is its own row when it is closed or shows no calls.
int CallListRows::endOf(int group) const {
    const Group& g = m_groups[std::size_t(group)];
    return g.row + (g.open ? g.shownCalls : 0);
}

void CallListRows::groupsAboutToBeInserted(int first, int last) {
    // The new groups take the flat row of the group they push down, or the end of the list. They
    // arrive closed, so one row each is enough.
    const int at = first < int(m_groups.size()) ? m_groups[std::size_t(first)].row : m_rows;
    m_pending = {-1, last - first + 1};
    beginInsertRows({}, at, at + last - first);
}

void CallListRows::callsAboutToBeInserted(int group, int first, int last) {
    // calls added after the shown ones are revealed once they are there
    const Group& g = m_groups[std::size_t(group)];
    if (!g.open || first >= g.shownCalls)
        return;
    m_pending = {group, last - first + 1};
    beginInsertRows({}, g.row + 1 + first, g.row + 1 + last);
}

void CallListRows::callsAboutToBeRemoved(int group, int first, int last) {
    const Group& g = m_groups[std::size_t(group)];
    // Only the shown part of the removal concerns the flat list. With 10 calls shown and the calls
    // 5 to 20 removed, the rows of the calls 5 to 9 are announced and 5 is what gets subtracted
    // later.
    last = std::min(last, g.shownCalls - 1);
    if (!g.open || first > last)
        return;
    m_pending = {group, last - first + 1};
    beginRemoveRows({}, g.row + 1 + first, g.row + 1 + last);
}

// The group must be open and `count` above zero. For a group at row 4 with 3 calls shown, 2 more
// become the rows 8 and 9.
void CallListRows::showCalls(int group, int count) {
    Group& g = m_groups[std::size_t(group)];
    beginInsertRows({}, g.row + 1 + g.shownCalls, g.row + g.shownCalls + count);
    g.shownCalls += count;
    countRows();
    endInsertRows();
}

// Hands out one budget of rows from the top group down. With a budget of 100 and two open groups
// hiding 70 and 80 calls, the first shows its 70, the second 30, and the remaining 50 wait for the
// timer.
void CallListRows::reveal() {
    int budget = m_rowsPerPass;
    bool more = false;
    for (std::size_t i = 0; i < m_groups.size(); ++i) {
        const Group& g = m_groups[i];
        const int hidden = g.open ? m_calls->rowCount(m_calls->index(int(i), 0)) - g.shownCalls : 0;
        const int count = std::min(hidden, budget);
        if (count > 0)
            showCalls(int(i), count);
        budget -= count;
        more = more || hidden > count;
    }
    if (more)
        m_revealTimer.start();
}

// Shows the calls up to this one at once, whatever the budget, because mapFromSource() has no row
// for a hidden call. For call 250 with 100 shown, 151 are added. Does nothing for a group row or
// when the group is closed.
void CallListRows::revealUpTo(const QModelIndex& call) {
    const QModelIndex group = call.parent();
    if (!isOpen(group))
        return;
    const int hidden = call.row() + 1 - m_groups[std::size_t(group.row())].shownCalls;
    if (hidden > 0)
        showCalls(group.row(), hidden);
}

void CallListRows::treeDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
    const QModelIndex parent = topLeft.parent();
    if (!parent.isValid()) {
        // Neighbouring groups may have calls between them in the flat list, so they are reported
        // one by one.
        for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
            const int row = m_groups[std::size_t(r)].row;
            Q_EMIT dataChanged(index(row, topLeft.column()), index(row, bottomRight.column()));
        }
        return;
    }
    const Group& g = m_groups[std::size_t(parent.row())];
    const int last = std::min(bottomRight.row(), g.shownCalls - 1);
    if (!g.open || topLeft.row() > last)
        return;
    Q_EMIT dataChanged(index(g.row + 1 + topLeft.row(), topLeft.column()),
                       index(g.row + 1 + last, bottomRight.column()));
}

void CallListRows::open(const QModelIndex& group) {
    if (!group.isValid() || group.parent().isValid() || isOpen(group))
        return;
    // Marked open before anything is fetched, since reveal() passes over closed groups and the
    // fetched calls would stay hidden. Calls the tree already holds are shown first; fetched ones
    // follow through rowsInserted.
    markOpen(group, true);
    reveal();
    if (m_calls->canFetchMore(group))
        m_calls->fetchMore(group);
}

// Changes no row numbers, because the shown count is zero both when a group is opened and after
// close() has emptied it. The signal makes views draw the group row again.
void CallListRows::markOpen(const QModelIndex& group, bool open) {
    Group& g = m_groups[std::size_t(group.row())];
    g.open = open;
    Q_EMIT dataChanged(index(g.row, 0), index(g.row, columnCount() - 1));
}

void CallListRows::close(const QModelIndex& group) {
    if (!isOpen(group))
        return;
    Group& g = m_groups[std::size_t(group.row())];
    const int calls = g.shownCalls;
    // A group without shown calls has no rows to remove, and an empty range must not be announced.
    if (calls > 0)
        beginRemoveRows({}, g.row + 1, g.row + calls);
    g.shownCalls = 0;
    g.open = false;
    countRows();
    if (calls > 0)
        endRemoveRows();
    // The group is closed already; this call only reports its changed row, once the removal is
    // complete.
    markOpen(group, false);
}

bool CallListRows::isOpen(const QModelIndex& group) const {
    return group.isValid() && !group.parent().isValid() && group.row() < int(m_groups.size()) &&
           m_groups[std::size_t(group.row())].open;
}

// Marks the groups first and reveals once, so that they share one budget instead of each taking a
// full one.
void CallListRows::openAll() {
    for (int g = 0; g < m_calls->rowCount(); ++g)
        if (!isOpen(m_calls->index(g, 0)))
            markOpen(m_calls->index(g, 0), true);
    reveal();
    for (int g = 0; g < m_calls->rowCount(); ++g)
        if (m_calls->canFetchMore(m_calls->index(g, 0)))
            m_calls->fetchMore(m_calls->index(g, 0));
}

void CallListRows::closeAll() {
    // From the last group upwards, a removal leaves the rows of the groups still to be closed
    // where they are.
    for (int g = m_calls->rowCount() - 1; g >= 0; --g)
        close(m_calls->index(g, 0));
}

QList<int> CallListRows::groupAndFooterRows() const {
    QList<int> rows;
    for (std::size_t i = 0; i < m_groups.size(); ++i) {
        const Group& g = m_groups[i];
        rows << g.row;
        if (!g.open || g.shownCalls == 0)
            continue;
        // The footer is looked for only at the last shown call, so a group that is still being
        // revealed yields just its own row until the footer has appeared.
        const QModelIndex last = m_calls->index(g.shownCalls - 1, 0, m_calls->index(int(i), 0));
        if (m_calls->kind(last) == CallListModel::RowKind::Footer)
            rows << endOf(int(i));
    }
    return rows;
}

// Distance 0 from the group's row is the group itself, and distance n is its call n - 1. With
// groups at 0, 4 and 5, row 2 is call 1 of group 0.
QModelIndex CallListRows::mapToSource(const QModelIndex& proxyIndex) const {
    if (!proxyIndex.isValid())
        return {};
    const int group = groupAt(proxyIndex.row());
    const int below = proxyIndex.row() - m_groups[std::size_t(group)].row;
    if (below == 0)
        return m_calls->index(group, proxyIndex.column());
    return m_calls->index(below - 1, proxyIndex.column(), m_calls->index(group, 0));
}

QModelIndex CallListRows::mapFromSource(const QModelIndex& sourceIndex) const {
    if (!sourceIndex.isValid())
        return {};
    const QModelIndex parent = sourceIndex.parent();
    if (!parent.isValid())
        return index(m_groups[std::size_t(sourceIndex.row())].row, sourceIndex.column());
    const Group& g = m_groups[std::size_t(parent.row())];
    // A call that is closed away or not yet revealed has no flat row, so callers must expect an
    // invalid index.
    if (!g.open || sourceIndex.row() >= g.shownCalls)
        return {};
    return index(g.row + 1 + sourceIndex.row(), sourceIndex.column());
}

QModelIndex CallListRows::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || row < 0 || row >= m_rows || column < 0 || column >= columnCount())
        return {};
    // The index carries only row and column; mapToSource() works out the group from the row, so an
    // index kept across an insertion or removal may point to another call.
    return createIndex(row, column);
}

QModelIndex CallListRows::parent(const QModelIndex&) const {
    return {};
}

int CallListRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int CallListRows::columnCount(const QModelIndex&) const {
    return m_calls->columnCount();
}

bool CallListRows::hasChildren(const QModelIndex& parent) const {
    // An empty list that can still fetch groups counts as having children.
    return !parent.isValid() && (m_rows > 0 || m_calls->canFetchMore({}));
}

bool CallListRows::canFetchMore(const QModelIndex& parent) const {
    // Concerns further groups only; the calls of a group are fetched by open() and openAll().
    return !parent.isValid() && m_calls->canFetchMore({});
}

void CallListRows::fetchMore(const QModelIndex& parent) {
    if (!parent.isValid())
        m_calls->fetchMore({});
}

QVariant CallListRows::headerData(int section, Qt::Orientation orientation, int role) const {
    // The columns are the tree's own, so the section needs no mapping through a row and the
    // captions are there even for an empty list.
    return m_calls->headerData(section, orientation, role);
}

} // namespace qvn

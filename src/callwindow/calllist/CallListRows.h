#pragma once

#include <QAbstractProxyModel>
#include <QTimer>
#include <vector>

namespace qvn {

class CallListModel;

// The call list's tree as the flat rows the grid shows: each date group's row, then, while the
// group is open, its calls and its footer. The grid lays out a flat list in constant time per
// row, where a tree view walks every open row on each change. The rows are mapped through the
// groups' first rows, so a lookup costs a search over the groups, not over the calls.
// A group's calls are shown a slice at a time, one slice per pass of the event loop: even the
// grid's bookkeeping of a million rows would block the window for a moment.
class CallListRows : public QAbstractProxyModel {
    Q_OBJECT
public:
    explicit CallListRows(CallListModel* calls, QObject* parent = nullptr);

    // `group` is a group row of the tree. Opening asks the tree for the group's calls.
    void open(const QModelIndex& group);
    void close(const QModelIndex& group);
    bool isOpen(const QModelIndex& group) const;
    void openAll();
    void closeAll();
    // Calls of open groups are still to be shown.
    bool revealing() const { return m_revealTimer.isActive(); }
    // Shows the calls of an open group down to `call` at once.
    void revealUpTo(const QModelIndex& call);
    // The most calls shown in one pass of the event loop.
    void setRowsPerPass(int rows) { m_rowsPerPass = rows; }
    // The shown rows of the groups and of the footers of open groups.
    QList<int> groupAndFooterRows() const;

    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // The columns' captions also while no row is shown.
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    struct Group {
        bool open = false;
        int shownCalls = 0; // the first rows of the tree's group, shown below the group's row
        int row = 0;        // the group's row here
    };

    void connectTree();
    void countRows();
    // The group whose row or calls hold the shown row `row`.
    int groupAt(int row) const;
    int endOf(int group) const;
    void groupsAboutToBeInserted(int first, int last);
    void callsAboutToBeInserted(int group, int first, int last);
    void callsAboutToBeRemoved(int group, int first, int last);
    void markOpen(const QModelIndex& group, bool open);
    // Shows `count` further calls of `group`.
    void showCalls(int group, int count);
    // Shows further calls of the open groups, up to a slice, and asks for another pass if some
    // are left.
    void reveal();
    void treeDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);

    CallListModel* m_calls;
    std::vector<Group> m_groups;
    int m_rows = 0;
    // the change the tree announced, applied once it is done
    struct Pending {
        int group = -1; // -1: groups were inserted
        int count = 0;
    } m_pending;
    QTimer m_revealTimer;
    int m_rowsPerPass = 100'000;
};

} // namespace qvn

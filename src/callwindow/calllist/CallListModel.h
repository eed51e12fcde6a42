#pragma once

#include "callwindow/calllist/CallListFilter.h"
#include "callwindow/calllist/CallListFirstScreen.h"
#include "callwindow/calllist/CallListQueries.h"
#include "callwindow/calllist/CallRecord.h"
#include "callwindow/calllist/DateGroups.h"

#include <QAbstractItemModel>
#include <QList>
#include <functional>
#include <vector>

namespace qvn {

class DbConnection;

// The journal as a tree: date groups (newest first) holding the calls, each group closed by
// a footer row once its last call was read. Calls are read in windows through the index on
// Zeitpunkt as the view asks for them; only a bounded number of windows stays in memory,
// evicted windows are read again from their start key.
class CallListModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum class RowKind { Group, Call, Footer };
    enum Role {
        RowKindRole = Qt::UserRole + 1,
        ImageIndexRole, // direction or note image, -1 for none
        PreviewRole,    // the note as plain text
        ColumnNameRole, // header: the column's object name
        GroupLabelRole,
    };
    // A window is a little more than a screen: a sparse filter reads no further than needed.
    static constexpr int WindowRows = 64;
    static constexpr int CachedWindows = 64;

    explicit CallListModel(QObject* parent = nullptr);
    // The journal's database; null while the journal is not open. Reloads.
    void setDatabase(DbConnection* db);
    void setFilter(const CallListFilter& filter);
    const CallListFilter& filter() const { return current.filter; }
    // Shows a first screen read elsewhere (its filter in force); further rows are read here.
    void showFirstScreen(const CallListFirstScreen& screen);
    // Reads the journal again from its newest row (groups relative to today).
    void reload();

    // Reads further groups until `label` is found or none is left; its row, or -1.
    int groupRow(const QString& label);
    void fetchAllGroups();
    // The label of the group the row `key` belongs to.
    QString groupLabel(const RowKey& key) const;
    // The index of the call with this key, reading the rows ahead of it; invalid when the
    // filter leaves it out.
    QModelIndex locate(const RowKey& key);
    RowKind kind(const QModelIndex& index) const;
    // The call of a call row, else nullptr. Valid until the model next changes.
    const CallRecord* call(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

Q_SIGNALS:
    // A read of the journal failed; the list shows what it had.
    void readFailed(const QString& message);

private:
    struct Window {
        RowKey after; // the window starts after this row
        QList<CallRecord> rows;
        bool loaded = false;
        quint64 lastUse = 0;
    };
    struct Group {
        int def = 0; // index into `defs`
        std::vector<Window> windows;
        RowKey nextAfter; // the last row read
        int rowsRead = 0;
        bool complete = false; // the last row was read: the footer follows
        bool failed = false;
        qint64 dauerSekSum = 0;
    };

    calllistsql::Range range(const Group& group) const;
    void select(const CallListFilter& filter);
    bool fetchGroup();
    void fetchRows(int groupRow);
    // Adds rows read after the group's last one (one more than a window: the group goes on).
    void takeRows(Group& group, QList<CallRecord> rows);
    const CallRecord* callAt(int groupRow, int row) const;
    void loadWindow(const Group& group, Window& window) const;
    void evictWindows() const;
    QVariant groupData(const Group& group, int column, int role) const;
    QVariant footerData(const Group& group, int column, int role) const;
    QVariant callData(const CallRecord& call, int column, int role) const;
    // Runs a read; false while the journal is closed or after a failed read (reported).
    bool readJournal(const std::function<void(DbConnection&)>& read) const;

    DbConnection* db = nullptr;
    calllistsql::Selection current;
    QList<DateGroup> defs;
    mutable std::vector<Group> groups;
    bool allGroupsRead = true;
    mutable quint64 useClock = 0;
    mutable int loadedWindows = 0;
};

} // namespace qvn

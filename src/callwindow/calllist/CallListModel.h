#pragma once

#include "callwindow/calllist/CallListFilter.h"
#include "callwindow/calllist/CallListFirstScreen.h"
#include "callwindow/calllist/CallListQueries.h"
#include "callwindow/calllist/CallListReader.h"
#include "callwindow/calllist/CallRecord.h"
#include "callwindow/calllist/DateGroups.h"
#include "callwindow/calllist/WindowCache.h"

#include <QAbstractItemModel>
#include <QList>
#include <functional>
#include <vector>

namespace qvn {

class DbConnection;

// The journal as a tree: date groups (newest first) holding the calls, each open group closed
// by a footer row with its count and total duration. An opened group shows its first window of
// calls, then, once counted, all its calls: the view can scroll to its oldest one. Calls are
// read in windows as the view shows them, off the GUI thread when the model has a reader;
// only a bounded number of windows stays in memory, evicted windows are read again from their
// first row.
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
    // Where rows and counts are read when the journal is a file; without one (or for a journal
    // in memory) they are read at once on the model's own connection.
    void setReader(CallListReader* reader);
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
    // The call of a call row, read now if it is not yet, else nullptr. Valid until the model
    // next changes.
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
    struct Group {
        int def = 0; // index into `defs`
        // each window's first row once read, kept when its rows are dropped; window w holds the
        // calls from w * WindowRows on
        std::vector<RowKey> windowFirst;
        int firstRows = 0; // calls shown before the group is counted
        int total = -1;    // the group's calls once counted: all are shown
        qint64 dauerSekSum = 0;
        bool opened = false; // its first rows and its count were asked for
        bool failed = false;
    };

    calllistsql::Range range(const Group& group) const;
    void select(const CallListFilter& filter);
    void resetGroups();
    bool fetchGroup();
    void openGroup(int groupRow);
    static int calls(const Group& group);
    // Reads on the reader, or at once when `now` (or there is none). `apply` runs on the GUI
    // thread unless the model was reset meanwhile; `failed` after a failed read.
    void read(const CallListReader::Read& job, const std::function<void()>& failed,
              bool now = false) const;
    // Reads window `w` of the group; `take` gets its rows (one more than a window when the
    // group goes on).
    void readWindow(int groupRow, std::size_t w, bool now,
                    const std::function<void(QList<CallRecord>)>& take) const;
    void readTotals(int groupRow, bool now);
    calllistsql::WindowStart startOf(const Group& group, std::size_t w) const;
    // Takes a window read by opening the group: its first calls, unless it was counted already.
    void takeWindow(int groupRow, std::size_t w, QList<CallRecord> rows);
    // Keeps a window read for calls shown.
    void storeWindow(int groupRow, std::size_t w, QList<CallRecord> rows) const;
    // Takes a group's first window, before it was counted.
    void takeFirstRows(int groupRow, QList<CallRecord> rows) const;
    void takeTotals(int groupRow, const calllistsql::Totals& totals);
    void storeRows(int groupRow, std::size_t w, QList<CallRecord> rows) const;
    const CallRecord* callAt(int groupRow, int row, bool now) const;
    QVariant groupData(const Group& group, int column, int role) const;
    QVariant footerData(const Group& group, int column, int role) const;
    QVariant callData(const CallRecord& call, int column, int role) const;
    // Runs a read; false while the journal is closed or after a failed read (reported).
    bool readJournal(const std::function<void(DbConnection&)>& read) const;

    CallListReader* reader = nullptr;
    DbConnection* db = nullptr;
    calllistsql::Selection current;
    QList<DateGroup> defs;
    mutable std::vector<Group> groups;
    // the calls read, filled as the view shows them
    mutable WindowCache<CallRecord> windows{CachedWindows};
    bool allGroupsRead = true;
    // counts the resets: a read that arrives after one is dropped
    quint64 generation = 0;
};

} // namespace qvn

#pragma once

#include "callwindow/calllist/WindowCache.h"

#include <QAbstractItemModel>
#include <QMap>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantMap>

namespace qvn {

class CallListReader;
class DbConnection;

// What a grouped list shows: the rows of one table that meet a condition, grouped by one
// field, each group ordered on its own.
struct GroupedQuery {
    QString table;        // "Kontakte", "Memory.Phonebook"
    QString groupField;   // the field the groups are made of
    QString groupCaption; // the group rows' caption ("Quelle")
    QStringList fields;   // the columns, in order; each headed by its field name
    QString order;        // the rows' order in a group: fields or expressions, each ascending
    QString condition;    // empty: every row
    QVariantMap params;   // the condition's parameters
    // how the rows are read: empty, or an index clause ("NOT INDEXED": a condition that names
    // few rows by rowid, so they are looked up and sorted rather than sought along an index)
    QString rowsIndexing;
    // the order of the groups; empty: by the group field, which then should lead an index
    QString groupOrder;
    // a group field without value and one with the empty text make one group (without value)
    bool emptyTextIsNull = false;
    QMap<QString, QString> headerHints; // a column's hint, by field
};

// A read-only grouped list over a table that may be large: group rows are the top level, each
// row's first column holds its group's caption and value, the second the row count
// ("Anzahl: 3"). A group holds all its rows once counted; their values are read in windows of
// `WindowRows` as the view shows them, and only the windows last used stay in memory, so the
// view scrolls and jumps anywhere without the table being read up to there.
//
// With a reader, the list's reads of a database file run on the reader's thread and connection
// and the list keeps showing what it has until their results arrive: first the groups with their
// first windows, then the counts, so the first screen never waits for a count over every match.
// A new query drops the reads of the old one. Without a reader (or over a database in memory)
// every read runs at once.
class GroupedRowsModel : public QAbstractItemModel {
    Q_OBJECT
public:
    static constexpr int WindowRows = 200;
    static constexpr int CachedWindows = 64;
    // How a new query is read: on the reader's thread when there is one, or at once.
    enum class Reading { Aside, Now };

    explicit GroupedRowsModel(QObject* parent = nullptr);

    // `reader` is not owned and outlives the model's reads.
    void setReader(CallListReader* reader);
    // Reads the groups of `query` from `db` (not owned; null shows nothing).
    void setQuery(DbConnection* db, const GroupedQuery& query, Reading reading = Reading::Now);
    // Reads the groups of the newest query again, at once; reads still on their way are
    // dropped. The rows are read anew as they are shown.
    void reload();
    void clear();
    // The newest query asked for.
    const GroupedQuery& query() const { return m_query; }
    // Whether reads on the reader's thread are still on their way.
    bool isReading() const;
    // Whether the groups shown are those of the newest query (with their first windows).
    bool showsNewestQuery() const { return m_shownQuery == m_askedQuery; }
    // The first row in the list's order, from the group `fromGroup` on, that meets `condition`
    // (its parameters in `params`, beside the query's own); its window is read at once. Invalid
    // when no row does. Its position is the count of the rows before it, not their numbering.
    QModelIndex findRow(const QString& condition, const QVariantMap& params, int fromGroup = 0);

    bool isGroup(const QModelIndex& index) const;
    // The value of `field` of the row at `index` (empty for a group row); its window is read at
    // once when it is not in memory.
    QVariant value(const QModelIndex& index, const QString& field) const;
    // The row's rowid (read as "Zeile"), -1 for a group row.
    qint64 rowKey(const QModelIndex& index) const;
    int groupCount() const { return int(m_groups.size()); }
    // How many windows of rows are in memory.
    int windowsInMemory() const { return m_windows.loadedWindows(); }
    QModelIndex groupIndex(int group) const { return index(group, 0); }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // A row whose window is not in memory shows empty until the reader brings it.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;

Q_SIGNALS:
    // A read on the reader's thread failed; the list stays as it was.
    void readFailed(const QString& message);

private:
    struct Group {
        QVariant value;
        int count = 0;       // the rows shown: the first window's until the group is counted
        bool counted = true; // false while a count is on its way
        QList<QSqlRecord> firstWindow; // read with the group, until it is shown
    };
    bool readsAside() const;
    void showGroups(const GroupedQuery& query, quint64 asked, QList<Group> groups);
    void takeCounts(const QList<std::pair<QVariant, int>>& counts);
    // The record at `row` of `group`; its window is read at once when `now`, else asked of the
    // reader (null until it arrives).
    const QSqlRecord* record(int group, int row, bool now) const;
    void readWindowAside(int group, std::size_t w) const;
    void takeWindow(int group, std::size_t w, const QList<QSqlRecord>& rows) const;

    DbConnection* m_db = nullptr;
    CallListReader* m_reader = nullptr;
    GroupedQuery m_query; // the newest query asked for
    GroupedQuery m_shown; // the query the groups shown were read with
    quint64 m_askedQuery = 0;
    quint64 m_shownQuery = 0;
    QList<Group> m_groups;
    // the rows read, window w of a group holding them from w * WindowRows on; filled as the view
    // shows them
    mutable WindowCache<QSqlRecord> m_windows{CachedWindows};
    quint64 m_generation = 0; // counts the group lists shown, so a late window is dropped
};

} // namespace qvn

#pragma once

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
    QString table;                      // "Kontakte", "Memory.Phonebook"
    QString groupField;                 // the field the groups are made of
    QString groupCaption;               // the group rows' caption ("Quelle")
    QStringList fields;                 // the columns, in order; each headed by its field name
    QString order;                      // the order of the rows within a group
    QString condition;                  // empty: every row
    QVariantMap params;                 // the condition's parameters
    QString groupOrder;                 // the order of the groups; empty: by the group field
    QMap<QString, QString> headerHints; // a column's hint, by field
};

// A read-only grouped list over a table that may be large: it reads the groups with their row
// counts, and the rows of an open group in windows of `WindowRows` as the view reaches them,
// never the whole table. Group rows are the top level; each row's first column holds its
// group's caption and value, the second the row count ("Anzahl: 3").
//
// With a reader, the list's reads of a database file run on the reader's thread and connection
// and the list keeps showing what it has until their results arrive; a new query drops the
// reads of the old one. Without a reader (or over a database in memory) every read runs at once.
class GroupedRowsModel : public QAbstractItemModel {
    Q_OBJECT
public:
    static constexpr int WindowRows = 200;
    // How a new query is read: on the reader's thread when there is one, or at once.
    enum class Reading { Aside, Now };

    explicit GroupedRowsModel(QObject* parent = nullptr);

    // `reader` is not owned and outlives the model's reads.
    void setReader(CallListReader* reader);
    // Reads the groups of `query` from `db` (not owned; null shows nothing).
    void setQuery(DbConnection* db, const GroupedQuery& query, Reading reading = Reading::Now);
    // Reads the groups of the newest query again, at once; reads still on their way are
    // dropped. The rows of open groups are read anew as they are shown.
    void reload();
    void clear();
    // The newest query asked for.
    const GroupedQuery& query() const { return m_query; }
    // Whether reads on the reader's thread are still on their way.
    bool isReading() const;
    // Reads the next window of rows of the group at `group` at once (when a caller walks
    // through the rows itself).
    void fetchNow(const QModelIndex& group);
    // The first row in the list's order, from the group `fromGroup` on, that meets `condition`
    // (its parameters in `params`, beside the query's own); the rows before it in its group are
    // read at once. Invalid when no row does.
    QModelIndex findRow(const QString& condition, const QVariantMap& params, int fromGroup = 0);

    bool isGroup(const QModelIndex& index) const;
    // The value of `field` of the row at `index` (empty for a group row).
    QVariant value(const QModelIndex& index, const QString& field) const;
    // The row's rowid (read as "Zeile"), -1 for a group row.
    qint64 rowKey(const QModelIndex& index) const;
    int groupCount() const { return int(m_groups.size()); }
    int rowCountOfGroup(int group) const;
    QModelIndex groupIndex(int group) const { return index(group, 0); }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

Q_SIGNALS:
    // A read on the reader's thread failed; the list stays as it was.
    void readFailed(const QString& message);

private:
    struct Group {
        QVariant value;
        int count = 0;
        QList<QSqlRecord> rows; // the windows read so far
        bool reading = false;   // a window is being read on the reader's thread
    };
    bool readsAside() const;
    void showGroups(const GroupedQuery& query, const QList<Group>& groups);
    void appendWindow(int group, int from, const QList<QSqlRecord>& window);
    // Reads the rows of group `group` up to `rows` at once.
    void readUpTo(int group, int rows);

    DbConnection* m_db = nullptr;
    CallListReader* m_reader = nullptr;
    GroupedQuery m_query; // the newest query asked for
    GroupedQuery m_shown; // the query the groups shown were read with
    QList<Group> m_groups;
    quint64 m_generation = 0; // counts the group lists shown, so a late window is dropped
};

} // namespace qvn

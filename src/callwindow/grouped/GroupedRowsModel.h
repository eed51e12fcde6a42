#pragma once

#include <QAbstractItemModel>
#include <QMap>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantMap>

namespace qvn {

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
class GroupedRowsModel : public QAbstractItemModel {
    Q_OBJECT
public:
    static constexpr int WindowRows = 200;

    explicit GroupedRowsModel(QObject* parent = nullptr);

    // Reads the groups of `query` from `db` (not owned; null shows nothing).
    void setQuery(DbConnection* db, const GroupedQuery& query);
    // Reads the groups again; the rows of open groups are read anew as they are shown.
    void reload();
    void clear();
    const GroupedQuery& query() const { return m_query; }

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

private:
    struct Group {
        QVariant value;
        int count = 0;
        QList<QSqlRecord> rows; // the windows read so far
    };
    QString condition(bool withGroup) const;

    DbConnection* m_db = nullptr;
    GroupedQuery m_query;
    QList<Group> m_groups;
};

} // namespace qvn

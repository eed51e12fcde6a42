#include "callwindow/grouped/GroupedRowsModel.h"

#include "data/DbConnection.h"

namespace qvn {

namespace {
constexpr quintptr GroupLevel = 0;
}

GroupedRowsModel::GroupedRowsModel(QObject* parent)
    : QAbstractItemModel(parent) {}

void GroupedRowsModel::setQuery(DbConnection* db, const GroupedQuery& query) {
    m_db = db;
    m_query = query;
    reload();
}

void GroupedRowsModel::clear() {
    beginResetModel();
    m_groups.clear();
    endResetModel();
}

QString GroupedRowsModel::condition(bool withGroup) const {
    QStringList parts;
    if (withGroup)
        parts << m_query.groupField + QStringLiteral(" IS :Gruppe");
    if (!m_query.condition.isEmpty())
        parts << u'(' + m_query.condition + u')';
    return parts.isEmpty() ? QString()
                           : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

void GroupedRowsModel::reload() {
    beginResetModel();
    m_groups.clear();
    if (m_db && m_db->isOpen()) {
        try {
            QSqlQuery q = m_db->select(
                QStringLiteral("SELECT %1, count(*) FROM %2%3 GROUP BY %1 ORDER BY %4")
                    .arg(m_query.groupField, m_query.table, condition(false),
                         m_query.groupOrder.isEmpty() ? m_query.groupField : m_query.groupOrder),
                m_query.params);
            while (q.next())
                m_groups << Group{q.value(0), q.value(1).toInt(), {}};
        } catch (...) {
            endResetModel();
            throw;
        }
    }
    endResetModel();
}

bool GroupedRowsModel::isGroup(const QModelIndex& index) const {
    return index.isValid() && index.internalId() == GroupLevel;
}

QVariant GroupedRowsModel::value(const QModelIndex& index, const QString& field) const {
    if (!index.isValid() || isGroup(index))
        return {};
    return m_groups.at(int(index.internalId() - 1)).rows.at(index.row()).value(field);
}

qint64 GroupedRowsModel::rowKey(const QModelIndex& index) const {
    const QVariant key = value(index, QStringLiteral("Zeile"));
    return key.isValid() ? key.toLongLong() : -1;
}

int GroupedRowsModel::rowCountOfGroup(int group) const {
    return m_groups.at(group).count;
}

QModelIndex GroupedRowsModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    if (!parent.isValid())
        return row < m_groups.size() ? createIndex(row, column, GroupLevel) : QModelIndex();
    if (!isGroup(parent) || row >= m_groups.at(parent.row()).rows.size())
        return {};
    return createIndex(row, column, quintptr(parent.row() + 1));
}

QModelIndex GroupedRowsModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || isGroup(child))
        return {};
    return createIndex(int(child.internalId() - 1), 0, GroupLevel);
}

int GroupedRowsModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return int(m_groups.size());
    if (parent.column() != 0 || !isGroup(parent))
        return 0;
    return int(m_groups.at(parent.row()).rows.size());
}

int GroupedRowsModel::columnCount(const QModelIndex&) const {
    return int(m_query.fields.size());
}

bool GroupedRowsModel::hasChildren(const QModelIndex& parent) const {
    if (!parent.isValid())
        return !m_groups.isEmpty();
    return isGroup(parent) && parent.column() == 0 && m_groups.at(parent.row()).count > 0;
}

bool GroupedRowsModel::canFetchMore(const QModelIndex& parent) const {
    if (!isGroup(parent))
        return false;
    const Group& g = m_groups.at(parent.row());
    return g.rows.size() < g.count;
}

void GroupedRowsModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent) || !m_db || !m_db->isOpen())
        return;
    Group& g = m_groups[parent.row()];
    QVariantMap params = m_query.params;
    params.insert(QStringLiteral("Gruppe"), g.value);
    params.insert(QStringLiteral("Ab"), g.rows.size());
    params.insert(QStringLiteral("Anzahl"), WindowRows);
    QSqlQuery q = m_db->select(
        QStringLiteral("SELECT rowid AS Zeile, %1 FROM %2%3 ORDER BY %4 LIMIT :Anzahl OFFSET :Ab")
            .arg(m_query.fields.join(QStringLiteral(", ")), m_query.table, condition(true),
                 m_query.order),
        params);
    QList<QSqlRecord> window;
    while (q.next())
        window << q.record();
    if (window.isEmpty()) {
        // the table changed since the groups were read: the group has no more rows
        g.count = int(g.rows.size());
        return;
    }
    beginInsertRows(parent, int(g.rows.size()), int(g.rows.size() + window.size() - 1));
    g.rows += window;
    endInsertRows();
}

QVariant GroupedRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    if (isGroup(index)) {
        const Group& g = m_groups.at(index.row());
        if (index.column() == 0)
            return m_query.groupCaption + QStringLiteral(" : ") + g.value.toString();
        if (index.column() == 1)
            return QStringLiteral("Anzahl: %1").arg(g.count);
        return {};
    }
    return value(index, m_query.fields.at(index.column()));
}

QVariant GroupedRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_query.fields.size())
        return {};
    const QString& field = m_query.fields.at(section);
    if (role == Qt::ToolTipRole)
        return m_query.headerHints.value(field);
    return role == Qt::DisplayRole ? QVariant(field) : QVariant();
}

} // namespace qvn

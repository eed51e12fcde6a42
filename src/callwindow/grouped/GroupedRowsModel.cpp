#include "callwindow/grouped/GroupedRowsModel.h"

#include "callwindow/calllist/CallListReader.h"
#include "data/DbConnection.h"

#include <QPointer>
#include <algorithm>

namespace qvn {

namespace {

constexpr quintptr GroupLevel = 0;

QString conditionOf(const GroupedQuery& query, bool withGroup) {
    QStringList parts;
    if (withGroup)
        parts << query.groupField + QStringLiteral(" IS :Gruppe");
    if (!query.condition.isEmpty())
        parts << u'(' + query.condition + u')';
    return parts.isEmpty() ? QString()
                           : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

QList<std::pair<QVariant, int>> readGroups(DbConnection& db, const GroupedQuery& query) {
    QSqlQuery q =
        db.select(QStringLiteral("SELECT %1, count(*) FROM %2%3 GROUP BY %1 ORDER BY %4")
                      .arg(query.groupField, query.table, conditionOf(query, false),
                           query.groupOrder.isEmpty() ? query.groupField : query.groupOrder),
                  query.params);
    QList<std::pair<QVariant, int>> groups;
    while (q.next())
        groups.append({q.value(0), q.value(1).toInt()});
    return groups;
}

QList<QSqlRecord> readWindow(DbConnection& db, const GroupedQuery& query, const QVariant& group,
                             qsizetype from, int rows = GroupedRowsModel::WindowRows) {
    QVariantMap params = query.params;
    params.insert(QStringLiteral("Gruppe"), group);
    params.insert(QStringLiteral("Ab"), from);
    params.insert(QStringLiteral("Anzahl"), rows);
    QSqlQuery q = db.select(
        QStringLiteral("SELECT rowid AS Zeile, %1 FROM %2%3 ORDER BY %4 LIMIT :Anzahl OFFSET :Ab")
            .arg(query.fields.join(QStringLiteral(", ")), query.table, conditionOf(query, true),
                 query.order),
        params);
    QList<QSqlRecord> window;
    while (q.next())
        window << q.record();
    return window;
}

} // namespace

GroupedRowsModel::GroupedRowsModel(QObject* parent)
    : QAbstractItemModel(parent) {}

void GroupedRowsModel::setReader(CallListReader* reader) {
    m_reader = reader;
}

bool GroupedRowsModel::readsAside() const {
    return m_reader && CallListReader::canRead(m_db);
}

bool GroupedRowsModel::isReading() const {
    return m_reader && m_reader->pending() > 0;
}

void GroupedRowsModel::setQuery(DbConnection* db, const GroupedQuery& query, Reading reading) {
    m_db = db;
    m_query = query;
    if (reading == Reading::Now || !readsAside()) {
        reload();
        return;
    }
    m_reader->newRound();
    const QPointer<GroupedRowsModel> self(this);
    m_reader->post(
        db->filePath(),
        [self, query](DbConnection& file) -> std::function<void()> {
            QList<Group> groups;
            for (const auto& [value, count] : readGroups(file, query))
                groups << Group{value, count, {}};
            return [self, query, groups] {
                if (self)
                    self->showGroups(query, groups);
            };
        },
        [self](const QString& message) {
            if (self)
                Q_EMIT self->readFailed(message);
        });
}

void GroupedRowsModel::clear() {
    if (m_reader)
        m_reader->newRound();
    showGroups(m_query, {});
}

void GroupedRowsModel::reload() {
    if (m_reader)
        m_reader->newRound();
    QList<Group> groups;
    if (m_db && m_db->isOpen()) {
        try {
            for (const auto& [value, count] : readGroups(*m_db, m_query))
                groups << Group{value, count, {}};
        } catch (...) {
            showGroups(m_query, {});
            throw;
        }
    }
    showGroups(m_query, groups);
}

void GroupedRowsModel::showGroups(const GroupedQuery& query, const QList<Group>& groups) {
    beginResetModel();
    ++m_generation;
    m_shown = query;
    m_groups = groups;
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
    return int(m_shown.fields.size());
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

void GroupedRowsModel::fetchNow(const QModelIndex& group) {
    if (!canFetchMore(group) || !m_db || !m_db->isOpen())
        return;
    const Group& g = m_groups.at(group.row());
    appendWindow(group.row(), int(g.rows.size()),
                 readWindow(*m_db, m_shown, g.value, g.rows.size()));
}

void GroupedRowsModel::readUpTo(int group, int rows) {
    const Group& g = m_groups.at(group);
    const int from = int(g.rows.size());
    if (from < rows)
        appendWindow(group, from, readWindow(*m_db, m_shown, g.value, from, rows - from));
}

QModelIndex GroupedRowsModel::findRow(const QString& condition, const QVariantMap& params,
                                      int fromGroup) {
    if (!m_db || !m_db->isOpen())
        return {};
    for (int group = std::max(fromGroup, 0); group < m_groups.size(); ++group) {
        QVariantMap p = m_shown.params;
        p.insert(params);
        p.insert(QStringLiteral("Gruppe"), m_groups.at(group).value);
        // the position in the group's order of its first row that meets the condition
        const QVariant position = m_db->scalar(
            QStringLiteral("SELECT Stelle FROM (SELECT row_number() OVER (ORDER BY %1) - 1 AS "
                           "Stelle, (%2) AS Treffer FROM %3%4) WHERE Treffer LIMIT 1")
                .arg(m_shown.order, condition, m_shown.table, conditionOf(m_shown, true)),
            p);
        if (position.isNull())
            continue;
        const int row = position.toInt();
        readUpTo(group, row + 1);
        return index(row, 0, groupIndex(group));
    }
    return {};
}

void GroupedRowsModel::fetchMore(const QModelIndex& parent) {
    if (!readsAside()) {
        fetchNow(parent);
        return;
    }
    if (!canFetchMore(parent) || m_groups.at(parent.row()).reading)
        return;
    Group& g = m_groups[parent.row()];
    g.reading = true;
    const QPointer<GroupedRowsModel> self(this);
    const quint64 generation = m_generation;
    const int group = parent.row();
    const int from = int(g.rows.size());
    const auto current = [self, generation] {
        return self && self->m_generation == generation;
    };
    m_reader->post(
        m_db->filePath(),
        [current, shown = m_shown, value = g.value, group, from,
         self](DbConnection& file) -> std::function<void()> {
            const QList<QSqlRecord> window = readWindow(file, shown, value, from);
            return [current, self, group, from, window] {
                if (current())
                    self->appendWindow(group, from, window);
            };
        },
        [current, self, group](const QString& message) {
            if (!current())
                return;
            self->m_groups[group].reading = false;
            Q_EMIT self->readFailed(message);
        });
}

void GroupedRowsModel::appendWindow(int group, int from, const QList<QSqlRecord>& window) {
    Group& g = m_groups[group];
    g.reading = false;
    // the rows were read at once meanwhile
    if (g.rows.size() != from)
        return;
    if (window.isEmpty()) {
        // the table changed since the groups were read: the group has no more rows
        g.count = int(g.rows.size());
        return;
    }
    beginInsertRows(groupIndex(group), from, int(from + window.size() - 1));
    g.rows += window;
    endInsertRows();
}

QVariant GroupedRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    if (isGroup(index)) {
        const Group& g = m_groups.at(index.row());
        if (index.column() == 0)
            return m_shown.groupCaption + QStringLiteral(" : ") + g.value.toString();
        if (index.column() == 1)
            return QStringLiteral("Anzahl: %1").arg(g.count);
        return {};
    }
    return value(index, m_shown.fields.at(index.column()));
}

QVariant GroupedRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_shown.fields.size())
        return {};
    const QString& field = m_shown.fields.at(section);
    if (role == Qt::ToolTipRole)
        return m_shown.headerHints.value(field);
    return role == Qt::DisplayRole ? QVariant(field) : QVariant();
}

} // namespace qvn

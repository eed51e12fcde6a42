#include "callwindow/grouped/GroupedRowsModel.h"

#include "callwindow/CallWindowLog.h"
#include "callwindow/calllist/CallListReader.h"
#include "data/DbConnection.h"

#include <QPointer>
#include <algorithm>

namespace qvn {

namespace {

constexpr quintptr GroupLevel = 0;

// Whether `group` is the one group of a field without value and of the empty text.
bool isJoinedEmptyGroup(const GroupedQuery& query, const QVariant& group) {
    return query.emptyTextIsNull && group.isNull();
}

// The group a field's value belongs to.
QVariant groupOf(const GroupedQuery& query, const QVariant& value) {
    return query.emptyTextIsNull && !value.isNull() && value.toString().isEmpty() ? QVariant()
                                                                                  : value;
}

// The conditions that pick the rows of `group` (bound as :Gruppe), one for each part read on
// its own. Parameters bind an empty text as NULL, so the group of the empty text is named in
// the SQL. The joined empty group is read in its two halves, each along the index the field
// leads, where one condition over both would sort the whole group.
QStringList groupParts(const GroupedQuery& query, const QVariant& group) {
    if (isJoinedEmptyGroup(query, group))
        return {query.groupField + QStringLiteral(" IS NULL"),
                query.groupField + QStringLiteral(" = ''")};
    if (!group.isNull() && group.toString().isEmpty())
        return {query.groupField + QStringLiteral(" = ''")};
    return {query.groupField + QStringLiteral(" IS :Gruppe")};
}

// The rows of one group part that meet the query's condition and `extra` (if any).
QString whereOf(const GroupedQuery& query, const QString& part, const QString& extra = {}) {
    QString where = QStringLiteral(" WHERE ") + part;
    for (const QString& condition : {query.condition, extra})
        if (!condition.isEmpty())
            where += QStringLiteral(" AND (%1)").arg(condition);
    return where;
}

// The query's condition over every group.
QString conditionOf(const GroupedQuery& query) {
    return query.condition.isEmpty() ? QString()
                                     : QStringLiteral(" WHERE (%1)").arg(query.condition);
}

// Where the rows are read from: the table, with the query's index clause.
QString rowsFrom(const GroupedQuery& query) {
    return query.rowsIndexing.isEmpty() ? query.table : query.table + u' ' + query.rowsIndexing;
}

// The fields the rows are ordered by, first to last.
// A field may be an expression with commas of its own inside its parentheses.
QStringList orderFields(const GroupedQuery& query) {
    QStringList fields;
    int depth = 0;
    qsizetype start = 0;
    const QString& order = query.order;
    for (qsizetype i = 0; i <= order.size(); ++i) {
        if (i == order.size() || (order.at(i) == u',' && depth == 0)) {
            fields << order.mid(start, i - start).trimmed();
            start = i + 1;
        } else if (order.at(i) == u'(') {
            ++depth;
        } else if (order.at(i) == u')') {
            --depth;
        }
    }
    return fields;
}

// The names the target row's order fields take where another row is compared with it:
// Ziel0, Ziel1...
QStringList targetColumns(qsizetype count) {
    QStringList names;
    for (qsizetype i = 0; i < count; ++i)
        names << QStringLiteral("Ziel%1").arg(i);
    return names;
}

// Whether a row comes before the target row (its order `fields` named by targetColumns()) in
// that order, where a missing value comes first (as ORDER BY puts it, and `<` does not).
QString comesBefore(const QStringList& fields) {
    const QStringList target = targetColumns(fields.size());
    QString before;
    for (qsizetype i = fields.size() - 1; i >= 0; --i) {
        const QString& f = fields.at(i);
        const QString& t = target.at(i);
        QString here = QStringLiteral("(%1 IS NULL AND %2 IS NOT NULL) OR %1 < %2").arg(f, t);
        if (!before.isEmpty())
            here += QStringLiteral(" OR (%1 IS %2 AND (%3))").arg(f, t, before);
        before = here;
    }
    return before;
}

using Counts = QList<std::pair<QVariant, int>>;

// Each group of the rows that meet the query's condition, with its count.
Counts readCounts(DbConnection& db, const GroupedQuery& query) {
    QSqlQuery q =
        db.select(QStringLiteral("SELECT %1, count(*) FROM %2%3 GROUP BY %1 ORDER BY %4")
                      .arg(query.groupField, rowsFrom(query), conditionOf(query),
                           query.groupOrder.isEmpty() ? query.groupField : query.groupOrder),
                  query.params);
    Counts counts;
    while (q.next()) {
        // the NULL and the empty text of a joined empty group add up
        const QVariant group = groupOf(query, q.value(0));
        const auto joined = std::find_if(counts.begin(), counts.end(), [&group](const auto& c) {
            return group.isNull() && c.first.isNull();
        });
        if (joined != counts.end())
            joined->second += q.value(1).toInt();
        else
            counts.append({group, q.value(1).toInt()});
    }
    return counts;
}

// The rows of `group` that meet the query's condition and `extra` (if any), as "Zeile" (the
// rowid) and the fields, in the list's order: the group's parts merged in that order.
// The order fields are selected as Folge0, Folge1...: the parts of a joined group are merged
// by those columns, each part read along an index that holds the expressions.
QString groupRowsSql(const GroupedQuery& query, const QVariant& group, const QString& extra = {}) {
    QStringList columns{QStringLiteral("rowid AS Zeile")};
    columns << query.fields;
    QStringList order;
    const QStringList fields = orderFields(query);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        order << QStringLiteral("Folge%1").arg(i);
        columns << fields.at(i) + QStringLiteral(" AS ") + order.last();
    }
    QStringList parts;
    for (const QString& part : groupParts(query, group))
        parts << QStringLiteral("SELECT %1 FROM %2%3")
                     .arg(columns.join(u", "), rowsFrom(query), whereOf(query, part, extra));
    return parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY ") +
           order.join(u", ");
}

QList<QSqlRecord> readWindow(DbConnection& db, const GroupedQuery& query, const QVariant& group,
                             qsizetype from) {
    QVariantMap params = query.params;
    params.insert(QStringLiteral("Gruppe"), group);
    params.insert(QStringLiteral("Ab"), from);
    params.insert(QStringLiteral("Anzahl"), GroupedRowsModel::WindowRows);
    QSqlQuery q =
        db.select(groupRowsSql(query, group) + QStringLiteral(" LIMIT :Anzahl OFFSET :Ab"), params);
    QList<QSqlRecord> window;
    while (q.next())
        window << q.record();
    return window;
}

// A group as first read: its value and first window.
using FirstRows = QList<std::pair<QVariant, QList<QSqlRecord>>>;

// Every value of the group field, in the groups' order. Ordered by the field itself, the values
// are sought one after the other (a NULL first, as the order puts it), so an index that the field
// leads answers with a few seeks rather than a pass over every row.
QVariantList readGroupValues(DbConnection& db, const GroupedQuery& query) {
    const QString sql =
        query.groupOrder.isEmpty()
            ? QStringLiteral(
                  "WITH RECURSIVE Werte(Wert) AS (SELECT min(%1) FROM %2 UNION ALL "
                  "SELECT (SELECT min(%1) FROM %2 WHERE %1 > Wert) FROM Werte WHERE Wert IS NOT "
                  "NULL) SELECT NULL WHERE EXISTS (SELECT 1 FROM %2 WHERE %1 IS NULL) UNION ALL "
                  "SELECT Wert FROM Werte WHERE Wert IS NOT NULL")
                  .arg(query.groupField, query.table)
            : QStringLiteral("SELECT %1 FROM %2 GROUP BY %1 ORDER BY %3")
                  .arg(query.groupField, query.table, query.groupOrder);
    QSqlQuery q = db.select(sql);
    QVariantList values;
    while (q.next()) {
        const QVariant group = groupOf(query, q.value(0));
        if (!(group.isNull() && std::any_of(values.cbegin(), values.cend(),
                                            [](const QVariant& v) { return v.isNull(); })))
            values << group;
    }
    return values;
}

// The groups that hold rows meeting the condition, each with its first window: every value of
// the group field and the first rows of each, which stop at a window however many rows match.
FirstRows readFirstRows(DbConnection& db, const GroupedQuery& query) {
    const QVariantList values = readGroupValues(db, query);
    FirstRows groups;
    for (const QVariant& value : values)
        if (QList<QSqlRecord> rows = readWindow(db, query, value, 0); !rows.isEmpty())
            groups.append({value, rows});
    return groups;
}

} // namespace

GroupedRowsModel::GroupedRowsModel(QObject* parent)
    : QAbstractItemModel(parent) {
    connect(&m_windows, &WindowCacheSignals::readFailed, this, &GroupedRowsModel::readFailed);
    connect(&m_windows, &WindowCacheSignals::windowStored, this, [this](int group, int w) {
        const int first = w * WindowRows;
        const int last = std::min(first + WindowRows, m_groups.at(group).count) - 1;
        Q_EMIT dataChanged(index(first, 0, groupIndex(group)),
                           index(last, columnCount() - 1, groupIndex(group)));
    });
}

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
    ++m_askedQuery;
    if (reading == Reading::Now || !readsAside()) {
        reload();
        // the reader reads the first rows as well, so the searches typed next find its
        // connection open and the list's index in its cache
        if (readsAside())
            m_reader->openAhead(db->filePath(),
                                [query](DbConnection& file) { readFirstRows(file, query); });
        return;
    }
    m_reader->newRound();
    const QPointer<GroupedRowsModel> self(this);
    const auto failed = [self](const QString& message) {
        if (self)
            Q_EMIT self->readFailed(message);
    };
    m_reader->post(
        db->filePath(),
        [self, query, asked = m_askedQuery](DbConnection& file) -> std::function<void()> {
            QList<Group> groups;
            for (auto& [value, rows] : readFirstRows(file, query)) {
                const int count = int(rows.size());
                groups << Group{value, count, count < WindowRows, rows};
            }
            return [self, query, asked, groups] {
                if (self)
                    self->showGroups(query, asked, groups);
            };
        },
        failed);
    // the counts follow: the view shows the first windows meanwhile
    m_reader->post(
        db->filePath(),
        [self, query](DbConnection& file) -> std::function<void()> {
            const Counts counts = readCounts(file, query);
            return [self, counts] {
                if (self)
                    self->takeCounts(counts);
            };
        },
        failed);
}

void GroupedRowsModel::clear() {
    if (m_reader)
        m_reader->newRound();
    showGroups(m_query, m_askedQuery, {});
}

void GroupedRowsModel::reload() {
    if (m_reader)
        m_reader->newRound();
    QList<Group> groups;
    if (m_db && m_db->isOpen()) {
        try {
            // the first screen is read with the groups, so it never shows empty rows
            for (const auto& [value, count] : readCounts(*m_db, m_query))
                groups << Group{value, count, true, readWindow(*m_db, m_query, value, 0)};
        } catch (...) {
            showGroups(m_query, m_askedQuery, {});
            throw;
        }
    }
    showGroups(m_query, m_askedQuery, groups);
}

void GroupedRowsModel::showGroups(const GroupedQuery& query, quint64 asked, QList<Group> groups) {
    beginResetModel();
    ++m_generation;
    m_shown = query;
    m_shownQuery = asked;
    m_windows.clear();
    for (qsizetype group = 0; group < groups.size(); ++group)
        m_windows.keep(m_windows.window(std::size_t(group), 0),
                       std::exchange(groups[group].firstWindow, {}));
    m_groups = std::move(groups);
    endResetModel();
}

void GroupedRowsModel::takeCounts(const Counts& counts) {
    for (int group = 0; group < m_groups.size(); ++group) {
        Group& g = m_groups[group];
        if (g.counted)
            continue;
        g.counted = true;
        // a group without value is not the group of the empty text, which QVariant holds equal
        const auto found = std::find_if(counts.cbegin(), counts.cend(), [&g](const auto& c) {
            return c.first.isNull() == g.value.isNull() && c.first == g.value;
        });
        // a table changed since the first rows were read keeps the rows shown
        if (found == counts.cend() || found->second <= g.count) {
            Q_EMIT dataChanged(groupIndex(group), index(group, 1));
            continue;
        }
        beginInsertRows(groupIndex(group), g.count, found->second - 1);
        g.count = found->second;
        endInsertRows();
        Q_EMIT dataChanged(groupIndex(group), index(group, 1));
    }
}

const QSqlRecord* GroupedRowsModel::record(int group, int row, bool now) const {
    const std::size_t w = std::size_t(row / WindowRows);
    auto& window = m_windows.window(std::size_t(group), w);
    m_windows.touch(window);
    if (!window.loaded) {
        if (!now && readsAside()) {
            readWindowAside(group, w);
            return nullptr;
        }
        if (!m_db || !m_db->isOpen())
            return nullptr;
        m_windows.store(window, readWindow(*m_db, m_shown, m_groups.at(group).value,
                                           qsizetype(w) * WindowRows));
    }
    const int at = row % WindowRows;
    return at < window.rows.size() ? &window.rows.at(at) : nullptr;
}

void GroupedRowsModel::readWindowAside(int group, std::size_t w) const {
    auto& window = m_windows.window(std::size_t(group), w);
    if (window.reading)
        return;
    window.reading = true;
    const QPointer<const GroupedRowsModel> self(this);
    const quint64 generation = m_generation;
    const auto current = [self, generation] {
        return self && self->m_generation == generation;
    };
    m_reader->post(
        m_db->filePath(),
        [current, self, shown = m_shown, value = m_groups.at(group).value, group,
         w](DbConnection& file) -> std::function<void()> {
            const QList<QSqlRecord> rows =
                readWindow(file, shown, value, qsizetype(w) * WindowRows);
            return [current, self, group, w, rows] {
                if (current())
                    self->takeWindow(group, w, rows);
            };
        },
        [current, self, group, w](const QString& message) {
            if (!current())
                return;
            self->m_windows.window(std::size_t(group), w).reading = false;
            Q_EMIT self->m_windows.readFailed(message);
        });
}

void GroupedRowsModel::takeWindow(int group, std::size_t w, const QList<QSqlRecord>& rows) const {
    auto& window = m_windows.window(std::size_t(group), w);
    window.reading = false;
    if (window.loaded)
        return;
    m_windows.store(window, rows);
    Q_EMIT m_windows.windowStored(group, int(w), int(rows.size()));
}

QModelIndex GroupedRowsModel::findRow(const QString& condition, const QVariantMap& params,
                                      int fromGroup) {
    if (!m_db || !m_db->isOpen())
        return {};
    for (int group = std::max(fromGroup, 0); group < m_groups.size(); ++group) {
        const QVariant& value = m_groups.at(group).value;
        QVariantMap p = m_shown.params;
        p.insert(params);
        p.insert(QStringLiteral("Gruppe"), value);
        // the group's first row in the list's order that meets the condition...
        const QVariant target =
            m_db->scalar(groupRowsSql(m_shown, value, condition) + QStringLiteral(" LIMIT 1"), p);
        if (target.isNull())
            continue;
        // ...is preceded by the rows that come before it in that order
        p.insert(QStringLiteral("Ziel"), target);
        const QStringList fields = orderFields(m_shown);
        int row = 0;
        for (const QString& part : groupParts(m_shown, value))
            row +=
                m_db->scalar(
                        QStringLiteral("WITH Ziel(%1) AS (SELECT %2 FROM %3 WHERE rowid = :Ziel) "
                                       "SELECT count(*) FROM Ziel, %4%5")
                            .arg(targetColumns(fields.size()).join(QStringLiteral(", ")),
                                 fields.join(QStringLiteral(", ")), m_shown.table,
                                 rowsFrom(m_shown), whereOf(m_shown, part, comesBefore(fields))),
                        p)
                    .toInt();
        // a row counted meanwhile beyond the first window is found once the group is counted
        if (row >= m_groups.at(group).count)
            continue;
        record(group, row, true);
        return index(row, 0, groupIndex(group));
    }
    return {};
}

bool GroupedRowsModel::isGroup(const QModelIndex& index) const {
    return index.isValid() && index.internalId() == GroupLevel;
}

QVariant GroupedRowsModel::value(const QModelIndex& index, const QString& field) const {
    if (!index.isValid() || isGroup(index))
        return {};
    const QSqlRecord* r = record(int(index.internalId() - 1), index.row(), true);
    return r ? r->value(field) : QVariant();
}

qint64 GroupedRowsModel::rowKey(const QModelIndex& index) const {
    const QVariant key = value(index, QStringLiteral("Zeile"));
    return key.isValid() ? key.toLongLong() : -1;
}

QModelIndex GroupedRowsModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    if (!parent.isValid())
        return row < m_groups.size() ? createIndex(row, column, GroupLevel) : QModelIndex();
    if (!isGroup(parent) || row >= m_groups.at(parent.row()).count)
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
    return m_groups.at(parent.row()).count;
}

int GroupedRowsModel::columnCount(const QModelIndex&) const {
    return int(m_shown.fields.size());
}

bool GroupedRowsModel::hasChildren(const QModelIndex& parent) const {
    if (!parent.isValid())
        return !m_groups.isEmpty();
    return isGroup(parent) && parent.column() == 0 && m_groups.at(parent.row()).count > 0;
}

QVariant GroupedRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    if (isGroup(index)) {
        const Group& g = m_groups.at(index.row());
        if (index.column() == 0)
            return m_shown.groupCaption + QStringLiteral(" : ") + g.value.toString();
        if (index.column() == 1)
            // "200+" while the group is being counted
            return QStringLiteral("Anzahl: %1%2")
                .arg(g.count)
                .arg(g.counted ? QString() : QStringLiteral("+"));
        return {};
    }
    const QSqlRecord* r = nullptr;
    try {
        r = record(int(index.internalId() - 1), index.row(), false);
    } catch (const std::exception& e) {
        // a read at once failed while painting: said once, the window stays empty
        qCDebug(lcCallWindow) << "a read of" << m_shown.table << "failed:" << e.what();
        m_windows.store(m_windows.window(std::size_t(index.internalId() - 1),
                                         std::size_t(index.row() / WindowRows)),
                        {});
        QMetaObject::invokeMethod(
            &m_windows,
            [windows = &m_windows, message = QString::fromUtf8(e.what())] {
                Q_EMIT windows->readFailed(message);
            },
            Qt::QueuedConnection);
    }
    return r ? r->value(m_shown.fields.at(index.column())) : QVariant();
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

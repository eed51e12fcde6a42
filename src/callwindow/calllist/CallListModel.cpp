#include "callwindow/calllist/CallListModel.h"

#include "base/AllgProz.h"
#include "callwindow/calllist/CallListColumns.h"
#include "callwindow/calllist/CallListIcons.h"
#include "callwindow/calllist/StoredDateTime.h"
#include "data/DbConnection.h"

#include <QBrush>
#include <QFont>
#include <QPalette>
#include <QTextDocumentFragment>

namespace qvn {

namespace col = calllistcolumns;

namespace {

constexpr quintptr GroupId = 0;

QString plainNote(const QString& note) {
    const QString plain =
        Qt::mightBeRichText(note) ? QTextDocumentFragment::fromHtml(note).toPlainText() : note;
    return plain.simplified();
}

QFont boldFont() {
    QFont f;
    f.setBold(true);
    return f;
}

} // namespace

CallListModel::CallListModel(QObject* parent)
    : QAbstractItemModel(parent) {}

void CallListModel::setDatabase(DbConnection* database) {
    db = database;
    select(current.filter);
    reload();
}

void CallListModel::setFilter(const CallListFilter& filter) {
    select(filter);
    reload();
}

void CallListModel::select(const CallListFilter& filter) {
    current = {filter, false};
    readJournal([&](DbConnection& journal) { current = calllistsql::plan(journal, filter); });
}

void CallListModel::showFirstScreen(const CallListFirstScreen& screen) {
    beginResetModel();
    current = screen.selection;
    defs = screen.defs;
    groups.clear();
    loadedWindows = 0;
    allGroupsRead = true;
    for (const int def : screen.groups) {
        Group group;
        group.def = def;
        groups.push_back(std::move(group));
    }
    if (!groups.empty())
        takeRows(groups.front(), screen.firstRows);
    endResetModel();
}

void CallListModel::reload() {
    beginResetModel();
    defs = dateGroups(QDate::currentDate());
    groups.clear();
    loadedWindows = 0;
    allGroupsRead = db == nullptr;
    endResetModel();
}

calllistsql::Range CallListModel::range(const Group& group) const {
    return calllistsql::rangeOf(defs, group.def);
}

bool CallListModel::readJournal(const std::function<void(DbConnection&)>& read) const {
    // a journal closed under the list (shutdown, another data folder) shows nothing, silently
    if (!db || !db->isOpen())
        return false;
    try {
        read(*db);
        return true;
    } catch (const std::exception& e) {
        Q_EMIT const_cast<CallListModel*>(this)->readFailed(QString::fromStdString(e.what()));
        return false;
    }
}

bool CallListModel::fetchGroup() {
    if (allGroupsRead)
        return false;
    const QString before = groups.empty() ? QString() : defs[groups.back().def].from;
    std::optional<QString> newest;
    if (groups.empty() || !before.isEmpty())
        readJournal([&](DbConnection& journal) {
            newest = calllistsql::newestBefore(journal, current, before);
        });
    if (!newest) {
        allGroupsRead = true;
        return false;
    }
    const int row = int(groups.size());
    beginInsertRows({}, row, row);
    Group group;
    group.def = dateGroupOf(defs, *newest);
    groups.push_back(std::move(group));
    endInsertRows();
    return true;
}

void CallListModel::fetchRows(int groupRow) {
    Group& g = groups[std::size_t(groupRow)];
    if (g.complete || g.failed)
        return;
    QList<CallRecord> rows;
    if (!readJournal([&](DbConnection& journal) {
            rows = calllistsql::window(journal, current, range(g), g.nextAfter, WindowRows + 1);
        })) {
        g.failed = true;
        return;
    }
    // the calls that fit a window, and the footer once the group ends
    const int calls = std::min(int(rows.size()), WindowRows);
    const int inserted = calls + (rows.size() <= WindowRows ? 1 : 0);
    beginInsertRows(index(groupRow, 0), g.rowsRead, g.rowsRead + inserted - 1);
    takeRows(g, std::move(rows));
    endInsertRows();
    evictWindows();
}

void CallListModel::takeRows(Group& g, QList<CallRecord> rows) {
    const bool complete = rows.size() <= WindowRows;
    if (!complete)
        rows.removeLast();
    g.rowsRead += int(rows.size());
    g.complete = complete;
    if (rows.isEmpty())
        return;
    for (const CallRecord& r : rows)
        g.dauerSekSum += r.dauerSek;
    const RowKey after = g.nextAfter;
    g.nextAfter = rows.last().key;
    g.windows.push_back({after, std::move(rows), true, ++useClock});
    ++loadedWindows;
}

void CallListModel::loadWindow(const Group& group, Window& window) const {
    readJournal([&](DbConnection& journal) {
        window.rows = calllistsql::window(journal, current, range(group), window.after, WindowRows);
    });
    window.loaded = true;
    ++loadedWindows;
}

void CallListModel::evictWindows() const {
    while (loadedWindows > CachedWindows) {
        Window* oldest = nullptr;
        for (Group& g : groups)
            for (Window& w : g.windows)
                if (w.loaded && (!oldest || w.lastUse < oldest->lastUse))
                    oldest = &w;
        oldest->rows = {};
        oldest->loaded = false;
        --loadedWindows;
    }
}

const CallRecord* CallListModel::callAt(int groupRow, int row) const {
    Group& g = groups[std::size_t(groupRow)];
    const auto w = std::size_t(row / WindowRows);
    if (row >= g.rowsRead || w >= g.windows.size())
        return nullptr;
    Window& window = g.windows[w];
    window.lastUse = ++useClock;
    if (!window.loaded) {
        loadWindow(g, window);
        evictWindows();
    }
    const int inWindow = row % WindowRows;
    return inWindow < window.rows.size() ? &window.rows[inWindow] : nullptr;
}

QString CallListModel::groupLabel(const RowKey& key) const {
    return defs[dateGroupOf(defs, key.zeitpunkt)].label;
}

int CallListModel::groupRow(const QString& label) {
    const auto def = std::find_if(defs.cbegin(), defs.cend(),
                                  [&](const DateGroup& d) { return d.label == label; });
    const int wanted = int(def - defs.cbegin());
    const auto rowOfWanted = [&] {
        for (std::size_t i = 0; i < groups.size(); ++i)
            if (groups[i].def == wanted)
                return int(i);
        return -1;
    };
    // Groups come newest first: reading stops once the wanted or a later one was read. A view
    // may read further groups while one is inserted, so the wanted one need not be the last.
    int row = rowOfWanted();
    while (row < 0 && (groups.empty() || groups.back().def < wanted) && fetchGroup())
        row = rowOfWanted();
    return row;
}

void CallListModel::fetchAllGroups() {
    while (fetchGroup()) {
    }
}

QModelIndex CallListModel::locate(const RowKey& key) {
    if (key.isNull())
        return {};
    // a row the filter leaves out is not looked for among the groups
    bool passes = false;
    if (!readJournal(
            [&](DbConnection& journal) { passes = calllistsql::passes(journal, current, key); }) ||
        !passes)
        return {};
    const int row = groupRow(groupLabel(key));
    if (row < 0)
        return {};
    Group& g = groups[std::size_t(row)];
    int position = 0;
    if (!readJournal([&](DbConnection& journal) {
            position = calllistsql::rowsBefore(journal, current, range(g), key);
        }))
        return {};
    while (g.rowsRead <= position && !g.complete && !g.failed)
        fetchRows(row);
    const CallRecord* c = callAt(row, position);
    if (!c || !(c->key == key))
        return {};
    return index(position, 0, index(row, 0));
}

CallListModel::RowKind CallListModel::kind(const QModelIndex& index) const {
    if (!index.isValid() || index.internalId() == GroupId)
        return RowKind::Group;
    const Group& g = groups[std::size_t(index.internalId() - 1)];
    return index.row() < g.rowsRead ? RowKind::Call : RowKind::Footer;
}

const CallRecord* CallListModel::call(const QModelIndex& index) const {
    if (!index.isValid() || kind(index) != RowKind::Call)
        return nullptr;
    return callAt(int(index.internalId() - 1), index.row());
}

QModelIndex CallListModel::index(int row, int column, const QModelIndex& parent) const {
    if (!hasIndex(row, column, parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, column, GroupId);
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex CallListModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == GroupId)
        return {};
    return createIndex(int(child.internalId() - 1), 0, GroupId);
}

int CallListModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return int(groups.size());
    if (parent.column() != 0 || parent.internalId() != GroupId)
        return 0;
    const Group& g = groups[std::size_t(parent.row())];
    return g.rowsRead + (g.complete ? 1 : 0);
}

int CallListModel::columnCount(const QModelIndex&) const {
    return col::Count;
}

bool CallListModel::hasChildren(const QModelIndex& parent) const {
    if (!parent.isValid())
        return !groups.empty() || !allGroupsRead;
    return parent.column() == 0 && parent.internalId() == GroupId;
}

bool CallListModel::canFetchMore(const QModelIndex& parent) const {
    if (!parent.isValid())
        return !allGroupsRead;
    if (parent.internalId() != GroupId)
        return false;
    const Group& g = groups[std::size_t(parent.row())];
    return !g.complete && !g.failed;
}

void CallListModel::fetchMore(const QModelIndex& parent) {
    if (!parent.isValid())
        fetchGroup();
    else if (canFetchMore(parent))
        fetchRows(parent.row());
}

QVariant CallListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == RowKindRole)
        return int(kind(index));
    if (index.internalId() == GroupId)
        return groupData(groups[std::size_t(index.row())], index.column(), role);
    const Group& g = groups[std::size_t(index.internalId() - 1)];
    if (index.row() >= g.rowsRead)
        return footerData(g, index.column(), role);
    const CallRecord* c = call(index);
    return c ? callData(*c, index.column(), role) : QVariant();
}

QVariant CallListModel::groupData(const Group& group, int, int role) const {
    switch (role) {
    case Qt::DisplayRole:
    case GroupLabelRole:
        return defs[group.def].label;
    case Qt::FontRole:
        return boldFont();
    default:
        return {};
    }
}

QVariant CallListModel::footerData(const Group& group, int column, int role) const {
    if (role == Qt::FontRole)
        return boldFont();
    if (role == Qt::BackgroundRole)
        return QBrush(QPalette().color(QPalette::AlternateBase));
    if (role != Qt::DisplayRole)
        return {};
    if (column == col::Zeitpunkt)
        return QStringLiteral("Anzahl: %1").arg(group.rowsRead);
    if (column == col::Dauer)
        return TAllgProz::SecondsToHMS(group.dauerSekSum);
    return {};
}

QVariant CallListModel::callData(const CallRecord& call, int column, int role) const {
    namespace icons = calllisticons;
    if (role == ImageIndexRole) {
        if (column == col::Richtung)
            return int(icons::directionImage(call.richtung, !call.connect.isEmpty()));
        if (column == col::Images)
            return call.notiz.isEmpty() ? int(icons::NoImage) : int(icons::NoteImage);
        return {};
    }
    if (role == Qt::DecorationRole) {
        if (column == col::Richtung)
            return icons::directionPixmap(
                icons::directionImage(call.richtung, !call.connect.isEmpty()));
        if (column == col::Images && !call.notiz.isEmpty())
            return icons::notePixmap();
        return {};
    }
    if (role == Qt::ToolTipRole)
        return column == col::Images && !call.notiz.isEmpty() ? QVariant(call.notiz) : QVariant();
    if (role == PreviewRole)
        return plainNote(call.notiz);
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case col::Zeitpunkt:
        return shownDateTime(call.key.zeitpunkt);
    case col::Rufnummer:
        return call.rufnummer;
    case col::CallerID:
        return call.callerId;
    case col::CalledID:
        return call.calledId;
    case col::Name:
        return call.name;
    case col::Dauer:
        return call.dauer;
    case col::Connect:
        return shownDateTime(call.connect);
    case col::Notiz:
        return plainNote(call.notiz);
    case col::DauerSek:
        return call.dauer.isEmpty() ? QVariant() : QVariant(call.dauerSek);
    default:
        return {};
    }
}

QVariant CallListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= col::Count)
        return {};
    const col::ColumnDef& c = col::column(section);
    switch (role) {
    case Qt::DisplayRole:
        return c.caption;
    case Qt::ToolTipRole:
        return c.hint;
    case Qt::DecorationRole:
        return section == col::Images ? QVariant(QIcon(calllisticons::notePixmap())) : QVariant();
    case ColumnNameRole:
        return c.objectName;
    default:
        return {};
    }
}

Qt::ItemFlags CallListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace qvn

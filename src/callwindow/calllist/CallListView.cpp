/*
 * Paints and drives a grouped call list as a flat table. `showCalls` wraps the tree model in a row
 * model and lays out the columns; mouse and key handling rely on it having run. Two kinds of index
 * are in use: the table's own, for painting, hit tests and selection, and the tree's, for groups
 * and focus, with `treeIndex` and `setCurrentTreeIndex` converting between them. Row heights
 * depend on the preview switch and are set again when rows come or go. In painting, the table
 * draws its cells first, then group labels, notes and row lines go over them.
 */
#include "callwindow/calllist/CallListView.h"

#include "callwindow/calllist/CallListColumns.h"
#include "callwindow/calllist/CallListDelegate.h"
#include "callwindow/calllist/CallListModel.h"
#include "callwindow/calllist/CallListRows.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>

namespace qvn {

namespace col = calllistcolumns;

namespace {

// Room for a group's open/closed mark at the row's left.
constexpr int MarkWidth = 16;

} // namespace

CallListView::CallListView(QWidget* parent)
    : QTableView(parent)
    , cellDelegate(new CallListDelegate(this))
    , columns(new QMenu(this)) {
    setObjectName(QStringLiteral("cxGridAllDBTableView1"));
    setItemDelegate(cellDelegate);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setMouseTracking(true);
    // rows are never measured: each kind of row has its height
    verticalHeader()->hide();
    // Fixed keeps the user from dragging rows, while `applyRowHeights` can still size single ones
    // through `resizeSection`.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The style's own minimum may be taller than a line; one pixel lets the delegate's height
    // stand.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(lineHeight());
    header()->setSectionsMovable(true);
    header()->setStretchLastSection(false);
    header()->setHighlightSections(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header()->setContextMenuPolicy(Qt::CustomContextMenu);
    columns->setObjectName(QStringLiteral("PopupSpalten"));
    connect(header(), &QHeaderView::customContextMenuRequested, this,
            [this](const QPoint& pos) { columns->popup(header()->mapToGlobal(pos)); });
}

void CallListView::showCalls(CallListModel* calls) {
    m_calls = calls;
    m_rows = new CallListRows(calls, this);
    // From here on `currentIndex`, `rowAt` and the selection speak of the flat rows in `m_rows`,
    // not of `calls`.
    setModel(m_rows);
    // after the header took the change: group and footer rows keep one line
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_rows, signal, this, &CallListView::applyRowHeights);
    connect(m_rows, &QAbstractItemModel::modelReset, this, &CallListView::applyRowHeights);
    // Needs the model in place: modes and hidden flags apply to existing columns, and
    // `headerWidth` reads the captions from it.
    applyColumnLayout();
}

// Asks the style for the size of a header section with this caption, so its margins count as well
// as the text.
int CallListView::headerWidth(int c) const {
    QStyleOptionHeader option;
    option.initFrom(header());
    option.section = c;
    option.text = model()->headerData(c, Qt::Horizontal).toString();
    option.fontMetrics = header()->fontMetrics();
    return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header()).width();
}

void CallListView::applyColumnLayout() {
    // Clearing deletes the menu's own actions along with their connections, so a second run leaves
    // no doubled entries.
    columns->clear();
    // `c` is the logical column, which stays the same when the user drags a section elsewhere, so
    // width, mode and menu entry stay with their column.
    for (int c = 0; c < col::Count; ++c) {
        // With a design width of 90 and a caption that needs 110, a column gets 110; a fixed one
        // would stay at 90.
        const col::ColumnDef& def = col::column(c);
        // a header is never clipped ("Verbindungsdauer" outgrows its column in most fonts)
        setColumnWidth(c, def.fixedWidth ? def.width : std::max(def.width, headerWidth(c)));
        setColumnHidden(c, !def.shown);
        if (def.fixedWidth)
            header()->setSectionResizeMode(c, QHeaderView::Fixed);
        else if (c == col::Name)
            header()->setSectionResizeMode(c, QHeaderView::Stretch);
        // the note is shown by the preview line, not as a column
        if (c == col::Notiz)
            continue;
        QAction* toggle = columns->addAction(def.hint);
        toggle->setObjectName(def.objectName);
        toggle->setCheckable(true);
        // Set before the connect, so filling the menu does not run the handler.
        toggle->setChecked(def.shown);
        connect(toggle, &QAction::toggled, this, [this, c](bool on) { setColumnHidden(c, !on); });
    }
}

void CallListView::expand(const QModelIndex& group) {
    m_rows->open(group);
}

void CallListView::collapse(const QModelIndex& group) {
    // the focus leaves a closing group's calls for the group's row
    const QModelIndex focused = currentTreeIndex();
    // Parents are column 0 indexes, so `group` is taken there before comparing. A focused group
    // row has no parent and keeps the focus. The move comes before the close, while the call still
    // has its row.
    if (focused.isValid() && focused.parent() == group.siblingAtColumn(0))
        setCurrentTreeIndex(group);
    m_rows->close(group);
}

bool CallListView::isExpanded(const QModelIndex& group) const {
    return m_rows->isOpen(group);
}

void CallListView::expandAll() {
    m_rows->openAll();
}

void CallListView::collapseAll() {
    const QModelIndex focused = currentTreeIndex();
    // Any call's group will do here, as all groups close.
    if (focused.parent().isValid())
        setCurrentTreeIndex(focused.parent());
    m_rows->closeAll();
}

QModelIndex CallListView::treeIndex(const QModelIndex& shown) const {
    return m_rows->mapToSource(shown);
}

QModelIndex CallListView::currentTreeIndex() const {
    return treeIndex(currentIndex());
}

void CallListView::setCurrentTreeIndex(const QModelIndex& index) {
    // The reveal comes before the mapping, because a call inside a closed group has no shown row
    // to map to.
    m_rows->revealUpTo(index);
    setCurrentIndex(m_rows->mapFromSource(index));
}

// A group is a tree index without a parent. An invalid index, as from a click below the last row,
// has no parent either, hence the separate validity test.
QModelIndex CallListView::groupAt(const QModelIndex& shown) const {
    const QModelIndex tree = treeIndex(shown);
    return tree.isValid() && !tree.parent().isValid() ? tree.siblingAtColumn(0) : QModelIndex();
}

void CallListView::toggle(const QModelIndex& group) {
    if (isExpanded(group))
        collapse(group);
    else
        expand(group);
}

// The name column is ruled out by number and not just by mode: `keepNameRoom` makes it Interactive
// while space is short, and its width would then be stored as if the user had dragged it.
bool CallListView::userSizedColumn(int c) const {
    return c != col::Name && !col::column(c).fixedWidth &&
           header()->sectionResizeMode(c) == QHeaderView::Interactive;
}

// Example with a caption narrower than 120: at a viewport of 600 and other columns of 500, 100 is
// left, so the name column is set to 120 and the list scrolls by 20. At 700, 200 is left and the
// column stretches over it.
void CallListView::keepNameRoom() {
    // A resize can come before `showCalls`, when there are no columns yet.
    if (!model())
        return;
    constexpr int NameMinimum = 120;
    int others = 0;
    for (int c = 0; c < col::Count; ++c)
        if (c != col::Name && !isColumnHidden(c))
            others += columnWidth(c);
    const int minimum = std::max(NameMinimum, headerWidth(col::Name));
    const bool squeezed = viewport()->width() - others < minimum;
    header()->setSectionResizeMode(col::Name,
                                   squeezed ? QHeaderView::Interactive : QHeaderView::Stretch);
    // Set after the switch to Interactive, since a stretching section takes its width from the
    // header alone.
    if (squeezed)
        setColumnWidth(col::Name, minimum);
}

void CallListView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    keepNameRoom();
}

QVariantMap CallListView::columnWidths() const {
    QVariantMap widths;
    for (int c = 0; c < col::Count; ++c) {
        // A hidden column reports a width of 0, which says nothing about the width to restore.
        if (userSizedColumn(c) && !isColumnHidden(c))
            widths.insert(col::column(c).objectName, columnWidth(c));
    }
    return widths;
}

void CallListView::setColumnWidths(const QVariantMap& widths) {
    for (auto it = widths.begin(); it != widths.end(); ++it) {
        const int c = col::columnByName(it.key());
        // A value that is no number becomes 0 and is skipped, so that column keeps the width it
        // has.
        const int width = it.value().toInt();
        // a stored layout of another version may name columns no longer there
        if (c >= 0 && userSizedColumn(c) && width > 0)
            setColumnWidth(c, qMax(width, header()->minimumSectionSize()));
    }
}

// The constructor already calls this, so `cellDelegate` has to be set in the initializer list.
int CallListView::lineHeight() const {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    return cellDelegate->cellHeight(option);
}

QSize CallListView::minimumSizeHint() const {
    constexpr int Rows = 5;
    int width = 0;
    for (int c = 0; c < col::Count; ++c) {
        // Counts the columns shown by design, not those ticked in the menu, so hiding one does not
        // change the minimum width.
        if (col::column(c).shown)
            width += col::column(c).width;
    }
    const int frame = 2 * frameWidth();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return {width + frame + scrollBar,
            header()->sizeHint().height() + Rows * lineHeight() + frame + scrollBar};
}

void CallListView::mousePressEvent(QMouseEvent* event) {
    // Taken before the base class handles the press and moves the focus to the clicked row. The
    // persistent index follows its row when a toggle shifts it, and turns invalid when the row is
    // removed.
    focusedAtPress = currentIndex().siblingAtColumn(0);
    const QPoint at = event->position().toPoint();
    const int row = rowAt(at.y());
    const QModelIndex group = groupAt(m_rows->index(row, 0));
    // a click on a group's mark opens or closes it
    if (group.isValid() && markRect(row).contains(at))
        toggle(group);
    QTableView::mousePressEvent(event);
}

// The second press of a double click arrives here and not in `mousePressEvent`. A double click on
// the mark thus toggles twice and leaves the group as it was, one on the label toggles once.
// Groups skip the base class, so `doubleClicked` is not emitted for them.
void CallListView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex group = groupAt(indexAt(event->position().toPoint()));
    if (group.isValid())
        toggle(group);
    else
        QTableView::mouseDoubleClickEvent(event);
}

// A key that acts on a group or leaves a call returns before the base class, which would also move
// the focus by its own rules. Right or plus on a call goes through to it.
void CallListView::keyPressEvent(QKeyEvent* event) {
    const QModelIndex focused = currentTreeIndex();
    const bool onGroup = focused.isValid() && !focused.parent().isValid();
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Plus:
        if (onGroup)
            return expand(focused);
        break;
    case Qt::Key_Left:
    case Qt::Key_Minus:
        // on a call: to its group's row
        if (onGroup)
            return collapse(focused);
        if (focused.isValid())
            return setCurrentTreeIndex(focused.parent());
        break;
    default:
        break;
    }
    QTableView::keyPressEvent(event);
}

// Both sides are taken in column 0, so any cell of the row matches. `index` is a shown row's
// index, not the tree's.
bool CallListView::wasFocusedAtPress(const QModelIndex& index) const {
    return focusedAtPress.isValid() && focusedAtPress == index.siblingAtColumn(0);
}

void CallListView::setPreview(bool on) {
    // The delegate switches first, as the heights asked of it below belong to the new state.
    cellDelegate->setPreview(on);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    {
        // every row takes the new height at once; the grid is repainted as a whole below
        const QSignalBlocker quiet(verticalHeader());
        // This resizes existing rows too, short ones included, so the remembered list is emptied
        // with it. As the table hears nothing of it, `updateGeometries` must bring the scroll bars
        // up to date afterwards.
        verticalHeader()->setDefaultSectionSize(cellDelegate->callHeight(option));
        m_shortRows.clear();
    }
    applyRowHeights();
    updateGeometries();
    viewport()->update();
}

bool CallListView::previewShown() const {
    return cellDelegate->previewShown();
}

// Example: rows 0 and 5 were short, then the group grows by two calls and its footer moves to row
// 7. Row 5 is in the old list but not in the new one and gets the call height back; row 7 becomes
// one line high. Old numbers past the end, after rows were removed, are skipped.
void CallListView::applyRowHeights() {
    if (!m_rows)
        return;
    // Without the preview no row differs from the default height, so the list stays empty.
    const QList<int> shortRows = previewShown() ? m_rows->groupAndFooterRows() : QList<int>();
    const int line = lineHeight();
    const int call = verticalHeader()->defaultSectionSize();
    // a footer that became a call when its group grew is a call's height again
    for (const int row : std::as_const(m_shortRows))
        if (row < m_rows->rowCount() && !shortRows.contains(row))
            verticalHeader()->resizeSection(row, call);
    for (const int row : shortRows)
        verticalHeader()->resizeSection(row, line);
    m_shortRows = shortRows;
}

// Moves with sideways scrolling: at an offset of 20 the mark spans -20 to -5, out of view and out
// of reach of clicks.
QRect CallListView::markRect(int row) const {
    return {-horizontalOffset(), rowViewportPosition(row), MarkWidth, rowHeight(row)};
}

void CallListView::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    if (!m_rows || m_rows->rowCount() == 0)
        return;
    QPainter painter(viewport());
    // `rowAt` gives -1 where no row lies. At the top edge that becomes row 0, at the bottom edge
    // the last row.
    const int first = std::max(0, rowAt(event->rect().top()));
    int last = rowAt(event->rect().bottom());
    if (last < 0)
        last = m_rows->rowCount() - 1;
    for (int row = first; row <= last; ++row) {
        const QRect rect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row));
        const QModelIndex shown = m_rows->index(row, 0);
        const int kind = shown.data(CallListModel::RowKindRole).toInt();
        if (kind == int(CallListModel::RowKind::Group))
            paintGroupRow(&painter, row, rect);
        else if (kind == int(CallListModel::RowKind::Call) && previewShown())
            paintPreview(&painter, row, rect);
        // Drawn last, so that neither label nor note covers it. It stands in for the table's grid,
        // which would add vertical lines.
        painter.setPen(palette().color(QPalette::Midlight));
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    }
}

// A group's mark and label run across the whole row, over its empty cells.
void CallListView::paintGroupRow(QPainter* painter, int row, const QRect& rect) const {
    const QModelIndex shown = m_rows->index(row, 0);
    QStyleOption mark;
    mark.initFrom(this);
    mark.rect = markRect(row);
    // The children flag asks the style for an expander; the open flag picks its opened form.
    mark.state |= QStyle::State_Children;
    if (m_rows->isOpen(treeIndex(shown)))
        mark.state |= QStyle::State_Open;
    style()->drawPrimitive(QStyle::PE_IndicatorBranch, &mark, painter, this);

    QRect area = rect;
    // Unscrolled, the mark ends at 15 and the label starts at 19. Scrolled, the start moves left
    // with the mark while the right edge stays at the viewport's, so the label is cut to what can
    // be seen.
    area.setLeft(mark.rect.right() + 4);
    area.setRight(rect.right() - 4);
    const bool selected = selectionModel() && selectionModel()->isSelected(shown);
    // Saved and restored so that the label's font and pen do not reach the rows painted next.
    painter->save();
    painter->setFont(shown.data(Qt::FontRole).value<QFont>());
    painter->setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QString label = shown.data(CallListModel::GroupLabelRole).toString();
    painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(label, Qt::ElideRight, area.width()));
    painter->restore();
}

// The note under the row's cells, across the whole row.
void CallListView::paintPreview(QPainter* painter, int row, const QRect& rect) const {
    // Example: a 40 high row at 100 with lines of 20 ends at 139. The note gets 120 to 138, which
    // leaves 139 to the row line.
    const int top = rect.top() + lineHeight();
    QRect area(MarkWidth - horizontalOffset(), top, rect.width(), rect.bottom() - top);
    area.setRight(rect.right() - 4);
    const QString note = m_rows->index(row, 0).data(CallListModel::PreviewRole).toString();
    painter->save();
    painter->setPen(palette().color(QPalette::Link));
    painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                      fontMetrics().elidedText(note, Qt::ElideRight, area.width()));
    painter->restore();
}

} // namespace qvn

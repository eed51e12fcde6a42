#include "callwindow/calllist/CallListView.h"

#include "callwindow/calllist/CallListColumns.h"
#include "callwindow/calllist/CallListDelegate.h"
#include "callwindow/calllist/CallListModel.h"

#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QStyle>

namespace qvn {

namespace col = calllistcolumns;

CallListView::CallListView(QWidget* parent)
    : QTreeView(parent)
    , cellDelegate(new CallListDelegate(this))
    , columns(new QMenu(this)) {
    setObjectName(QStringLiteral("cxGridAllDBTableView1"));
    setItemDelegate(cellDelegate);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    setIndentation(12);
    // all rows are one line high until the preview line is shown: no row is measured
    setUniformRowHeights(true);
    setMouseTracking(true);
    header()->setSectionsMovable(true);
    header()->setStretchLastSection(false);
    header()->setContextMenuPolicy(Qt::CustomContextMenu);
    columns->setObjectName(QStringLiteral("PopupSpalten"));
    connect(header(), &QHeaderView::customContextMenuRequested, this,
            [this](const QPoint& pos) { columns->popup(header()->mapToGlobal(pos)); });
}

void CallListView::setModel(QAbstractItemModel* model) {
    QTreeView::setModel(model);
    // new groups are laid out at once, so the view reads ahead into them before the page
    // looks for a group or a row again
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent) {
        if (!parent.isValid())
            executeDelayedItemsLayout();
    });
    applyColumnLayout();
}

void CallListView::applyColumnLayout() {
    columns->clear();
    for (int c = 0; c < col::Count; ++c) {
        const col::ColumnDef& def = col::column(c);
        // the tree column also holds the indentation of the calls under their group (one
        // level for the group's branch, one for the call)
        setColumnWidth(c, c == 0 ? def.width + 2 * indentation() : def.width);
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
        toggle->setChecked(def.shown);
        connect(toggle, &QAction::toggled, this, [this, c](bool on) { setColumnHidden(c, !on); });
    }
}

bool CallListView::userSizedColumn(int c) const {
    return !col::column(c).fixedWidth && header()->sectionResizeMode(c) == QHeaderView::Interactive;
}

QVariantMap CallListView::columnWidths() const {
    QVariantMap widths;
    for (int c = 0; c < col::Count; ++c) {
        if (userSizedColumn(c) && !isColumnHidden(c))
            widths.insert(col::column(c).objectName, columnWidth(c));
    }
    return widths;
}

void CallListView::setColumnWidths(const QVariantMap& widths) {
    for (auto it = widths.begin(); it != widths.end(); ++it) {
        const int c = col::columnByName(it.key());
        const int width = it.value().toInt();
        // a stored layout of another version may name columns no longer there
        if (c >= 0 && userSizedColumn(c) && width > 0)
            setColumnWidth(c, qMax(width, header()->minimumSectionSize()));
    }
}

QSize CallListView::minimumSizeHint() const {
    constexpr int Rows = 5;
    int width = 2 * indentation();
    for (int c = 0; c < col::Count; ++c) {
        if (col::column(c).shown)
            width += col::column(c).width;
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int frame = 2 * frameWidth();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return {width + frame + scrollBar, header()->sizeHint().height() +
                                           Rows * cellDelegate->cellHeight(option) + frame +
                                           scrollBar};
}

void CallListView::mousePressEvent(QMouseEvent* event) {
    focusedAtPress = currentIndex().siblingAtColumn(0);
    QTreeView::mousePressEvent(event);
}

bool CallListView::wasFocusedAtPress(const QModelIndex& index) const {
    return focusedAtPress.isValid() && focusedAtPress == index.siblingAtColumn(0);
}

void CallListView::setPreview(bool on) {
    cellDelegate->setPreview(on);
    // group and footer rows have no preview line
    setUniformRowHeights(!on);
    doItemsLayout();
    viewport()->update();
}

bool CallListView::previewShown() const {
    return cellDelegate->previewShown();
}

void CallListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    QTreeView::drawRow(painter, option, index);
    const int kind = index.data(CallListModel::RowKindRole).toInt();
    if (kind == int(CallListModel::RowKind::Call) && previewShown())
        paintPreview(painter, option, index);
    if (kind == int(CallListModel::RowKind::Group))
        paintGroupLabel(painter, option, index);
    painter->save();
    painter->setPen(palette().color(QPalette::Midlight));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}

// A group's label runs across the whole row. The view's own spanning is not used: it looks
// every row up among the spanned ones, a cost per call when every group of a large journal
// is open.
void CallListView::paintGroupLabel(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    QRect area = visualRect(index.siblingAtColumn(0));
    area.setTop(option.rect.top());
    area.setBottom(option.rect.bottom());
    area.setLeft(area.left() + style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) +
                 1);
    area.setRight(viewport()->width() - 4);
    const bool selected = selectionModel() && selectionModel()->isSelected(index);
    painter->save();
    painter->setFont(index.data(Qt::FontRole).value<QFont>());
    painter->setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QString label = index.data(CallListModel::GroupLabelRole).toString();
    painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(label, Qt::ElideRight, area.width()));
    painter->restore();
}

// The note under the row's cells, across the whole row.
void CallListView::paintPreview(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const int top = option.rect.top() + cellDelegate->cellHeight(option);
    QRect area(option.rect.left() + indentation() * 2, top, option.rect.width(),
               option.rect.bottom() - top);
    area.setRight(viewport()->width() - 4);
    const QString note = index.data(CallListModel::PreviewRole).toString();
    painter->save();
    painter->setPen(palette().color(QPalette::Link));
    painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                      option.fontMetrics.elidedText(note, Qt::ElideRight, area.width()));
    painter->restore();
}

} // namespace qvn

/*
 * Paints, measures and hit-tests the cells of the call list on top of QStyledItemDelegate. A
 * cell's look depends on the row kind the model reports, on its column and on the view's current
 * index. Painting and mouse handling go through the same cellHeight() and ellipsisRect(), so a
 * change to either moves the drawn button and its click area together. A click on the button
 * leaves as ellipsisClicked(); other events go on to the base class.
 */
#include "callwindow/calllist/CallListDelegate.h"

#include "base/NameText.h"
#include "callwindow/calllist/CallListColumns.h"
#include "callwindow/calllist/CallListModel.h"
#include "callwindow/calllist/CallListView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace qvn {

namespace col = calllistcolumns;

namespace {

// Taken off the text's rectangle in paint() and used as the button's width in ellipsisRect(); the
// two must agree or text and button overlap.
constexpr int EllipsisWidth = 18;

} // namespace

CallListDelegate::CallListDelegate(CallListView* view)
    : QStyledItemDelegate(view)
    , view(view) {}

bool CallListDelegate::isCall(const QModelIndex& index) const {
    return index.data(CallListModel::RowKindRole).toInt() == int(CallListModel::RowKind::Call);
}

// The column is left out, so the row counts as focused whichever of its cells is current. The
// parent must match too, because row numbers start again at 0 in each date group.
bool CallListDelegate::isFocusedRow(const QModelIndex& index) const {
    const QModelIndex current = view->currentIndex();
    return current.isValid() && current.row() == index.row() && current.parent() == index.parent();
}

// The name cell's button edits the row's contact, once there is a contact dialog.
bool CallListDelegate::hasContactButton(const QModelIndex& index) const {
    return index.column() == col::Name && isCall(index) && isFocusedRow(index);
}

// With a font height of 12 the minimum of 20 holds; with 16 the cell becomes 22 high.
int CallListDelegate::cellHeight(const QStyleOptionViewItem& option) const {
    return std::max(20, option.fontMetrics.height() + 6);
}

int CallListDelegate::callHeight(const QStyleOptionViewItem& option) const {
    return cellHeight(option) + (preview ? option.fontMetrics.height() + 4 : 0);
}

// QRect::right() is the last pixel inside, hence the + 1: a cell spanning 0 to 99 gets its button
// on 82 to 99.
QRect CallListDelegate::ellipsisRect(const QRect& cell) {
    return QRect(cell.right() - EllipsisWidth + 1, cell.top() + 1, EllipsisWidth,
                 cell.height() - 2);
}

void CallListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    const bool call = isCall(index);
    // The row's rectangle includes the preview line while that is shown; the cells keep to the
    // part above it.
    if (preview && call)
        cell.rect.setHeight(cellHeight(option));
    if (call && index.column() == col::Richtung)
        return paintImage(painter, cell, index, 3);
    if (call && index.column() == col::Images)
        return paintImage(painter, cell, index, 2);
    const bool ellipsis = hasContactButton(index);
    if (ellipsis)
        cell.rect.setRight(cell.rect.right() - EllipsisWidth);
    // The text is drawn in the narrowed rectangle, so it is cut off before the button. The full
    // width is restored afterwards because ellipsisRect() measures from the cell's real right
    // edge.
    QStyledItemDelegate::paint(painter, cell, index);
    if (ellipsis) {
        cell.rect.setRight(cell.rect.right() + EllipsisWidth);
        paintEllipsis(painter, cell);
    }
}

// Fills the cell as any other, then stretches the row's image into it.
void CallListDelegate::paintImage(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index, int margin) const {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // Without icon and text the style draws just background, selection and focus; otherwise the
    // image would appear a second time at its normal size.
    cell.features &= ~QStyleOptionViewItem::HasDecoration;
    cell.icon = QIcon();
    cell.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    const QPixmap image = index.data(Qt::DecorationRole).value<QPixmap>();
    if (!image.isNull())
        painter->drawPixmap(option.rect.adjusted(margin, margin, -margin, -margin), image);
}

void CallListDelegate::paintEllipsis(QPainter* painter, const QStyleOptionViewItem& option) const {
    QStyleOptionButton button;
    button.rect = ellipsisRect(option.rect);
    button.text = QStringLiteral("…");
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
}

// The base class calls this while filling the style option, so drawing and width measurement see
// the same cleaned text; the model's data stay as stored.
QString CallListDelegate::displayText(const QVariant& value, const QLocale& locale) const {
    return cleanName(QStyledItemDelegate::displayText(value, locale));
}

QSize CallListDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    // images are stretched into their cells and ask for no room of their own
    const bool image = index.column() == col::Richtung || index.column() == col::Images;
    QSize size =
        image ? QSize(20, cellHeight(option)) : QStyledItemDelegate::sizeHint(option, index);
    // The base class's height is replaced in each column, so the cells of a row agree; group and
    // footer rows get no room for a preview.
    size.setHeight(isCall(index) ? callHeight(option) : cellHeight(option));
    return size;
}

bool CallListDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    // the button is drawn on the focused row only: a click that focuses a row does not press it
    if (event->type() == QEvent::MouseButtonRelease && hasContactButton(index) &&
        view->wasFocusedAtPress(index)) {
        QRect cell = option.rect;
        // Cut to the same height as in paint(): a release on the preview line below the button
        // does not press it.
        cell.setHeight(cellHeight(option));
        if (ellipsisRect(cell).contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            Q_EMIT ellipsisClicked(index);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace qvn

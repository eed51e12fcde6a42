/*
 * Keeps and paints a list of colleagues. setState and setNotes write the picture number, the notes
 * and the time into an item's roles; the delegate reads these roles back when it paints the row
 * and turns the number into a disc through statePicture. The mouse handlers divide a row by
 * ItemHeight, as the delegate does, and signal row numbers, which hold only until sorting moves an
 * item.
 */
#include "colleagues/PresenceList.h"

#include "widgets/StateDisc.h"

#include <QDateTime>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

namespace qvn {

namespace {
constexpr int ItemHeight = 40;
constexpr int PictureSize = 32;

// Draws caption, notes and info beside the two pictures.
class PresenceDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), ItemHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem background = option;
        background.text.clear();
        background.icon = {};
        QStyle* style = option.widget ? option.widget->style() : nullptr;
        if (style)
            style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, option.widget);
        const QRect r = option.rect;
        // (40 - 32) / 2 leaves 4 px around the state picture. In a row from x 0 to 299 the chat
        // picture then starts at 299 - 4 - 24 = 271, and the text runs from 44 to 255.
        const int margin = (ItemHeight - PictureSize) / 2;
        painter->drawPixmap(
            r.left() + margin, r.top() + margin,
            PresenceList::statePicture(index.data(PresenceList::GraphicRole).toInt()));
        const QIcon chat = style ? style->standardIcon(QStyle::SP_MessageBoxInformation) : QIcon();
        chat.paint(painter, QRect(r.right() - margin - 24, r.top() + 8, 24, 24));
        const QRect text = r.adjusted(ItemHeight + 4, 2, -ItemHeight - 4, -2);
        QFont bold = option.font;
        bold.setBold(true);
        // The view uses one painter for its rows, so pen and font must be put back by the
        // restore() below.
        painter->save();
        painter->setPen(option.palette.color(
            option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(bold);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignTop, index.data().toString());
        QFont small = option.font;
        small.setPointSizeF(small.pointSizeF() * 0.85);
        painter->setFont(small);
        painter->drawText(text, Qt::AlignRight | Qt::AlignTop,
                          index.data(PresenceList::InfoRole).toString());
        painter->setFont(option.font);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignBottom,
                          index.data(PresenceList::NotesRole).toString());
        painter->restore();
    }
};
} // namespace

PresenceList::PresenceList(QWidget* parent)
    : QListWidget(parent) {
    setObjectName(QStringLiteral("AdvSLBPraesenz"));
    setItemDelegate(new PresenceDelegate(this));
    setSortingEnabled(true);
    setUniformItemSizes(true);
}

int PresenceList::rowOf(const QString& caption) const {
    for (int row = 0; row < count(); ++row)
        if (item(row)->text() == caption)
            return row;
    return -1;
}

void PresenceList::setState(QListWidgetItem* item, int graphic, const QString& notes) {
    item->setData(GraphicRole, graphic);
    setNotes(item, notes);
}

// The time is that of this call, even when the notes are unchanged. The tooltip takes the caption
// as it is now, so the item's text has to be set first.
void PresenceList::setNotes(QListWidgetItem* item, const QString& notes) {
    item->setData(NotesRole, notes);
    item->setData(InfoRole, QLocale().toString(QTime::currentTime(), QLocale::ShortFormat));
    item->setToolTip(item->text() + QLatin1Char('\n') + notes);
}

// Numbers other than InCall and Ringing come out green. An item without a GraphicRole value reads
// as 0, which is InCall, and is painted red.
QPixmap PresenceList::statePicture(int graphic) {
    const QColor color = graphic == InCall    ? QColor(0xd0, 0x30, 0x30)
                         : graphic == Ringing ? QColor(0xf0, 0xa0, 0x20)
                                              : QColor(0x30, 0xa0, 0x40);
    return stateDisc(PictureSize, QRectF(3, 3, PictureSize - 6, PictureSize - 6), color);
}

QString PresenceList::footerCaption() const {
    return QStringLiteral("Präsenz [%1]").arg(count());
}

void PresenceList::mouseReleaseEvent(QMouseEvent* event) {
    QListWidget::mouseReleaseEvent(event);
    // Looked up after the base class has run, since slots called there may have changed the rows.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || event->button() != Qt::LeftButton)
        return;
    const QRect r = visualRect(index);
    const int x = event->position().toPoint().x();
    if (x < r.left() + ItemHeight)
        Q_EMIT graphicLeftClicked(index.row());
    else if (x > r.right() - ItemHeight)
        Q_EMIT graphicRightClicked(index.row());
}

// A double click anywhere on a row counts as a click on its left picture. The base class is not
// called, so its own double-click signals are not sent.
void PresenceList::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        Q_EMIT graphicLeftClicked(index.row());
}

} // namespace qvn

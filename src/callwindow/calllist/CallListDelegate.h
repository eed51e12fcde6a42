#pragma once

#include <QStyledItemDelegate>

namespace qvn {

class CallListView;

// Draws the call list's cells: direction and note images stretched into their cells, the
// ellipsis button of the focused row's name cell, and room for the note preview line.
class CallListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CallListDelegate(CallListView* view);
    void setPreview(bool on) { preview = on; }
    bool previewShown() const { return preview; }
    // Height of a row without its preview line.
    int cellHeight(const QStyleOptionViewItem& option) const;
    // Height of a call's row, with its preview line while that is shown.
    int callHeight(const QStyleOptionViewItem& option) const;
    // Where the name cell's ellipsis button sits in a cell rectangle.
    static QRect ellipsisRect(const QRect& cell);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    // Rows written before names were cleaned where they enter may still hold bidi overrides and
    // other format characters: a cell shows its text cleaned, so none turns the list around.
    QString displayText(const QVariant& value, const QLocale& locale) const override;

Q_SIGNALS:
    void ellipsisClicked(const QModelIndex& index);

private:
    bool isCall(const QModelIndex& index) const;
    bool isFocusedRow(const QModelIndex& index) const;
    bool hasContactButton(const QModelIndex& index) const;
    void paintImage(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                    int margin) const;
    void paintEllipsis(QPainter* painter, const QStyleOptionViewItem& option) const;

    CallListView* view;
    bool preview = false;
};

} // namespace qvn

#pragma once

#include <QTreeView>
#include <QVariantMap>

namespace qvn {

class CallListDelegate;

// The call list's grid: date groups as rows whose label spans the row, horizontal grid lines only,
// the note preview line under every call while it is switched on, and a header whose columns the
// user can move, hide and show again.
class CallListView : public QTreeView {
    Q_OBJECT
public:
    explicit CallListView(QWidget* parent = nullptr);
    void setModel(QAbstractItemModel* model) override;
    void setPreview(bool on);
    bool previewShown() const;
    CallListDelegate* delegate() const { return cellDelegate; }
    // The header's menu of columns to show.
    QMenu* columnMenu() const { return columns; }
    // Whether the row of `index` had the focus when the mouse button went down.
    bool wasFocusedAtPress(const QModelIndex& index) const;
    // The widths the user can drag of the shown columns, by column object name; the name
    // column takes the rest of the width and is not among them.
    QVariantMap columnWidths() const;
    void setColumnWidths(const QVariantMap& widths);
    // Room for the shown columns at their design widths and for five rows.
    QSize minimumSizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;

private:
    void applyColumnLayout();
    // A column whose width the user drags (not fixed, not the stretching name column).
    bool userSizedColumn(int c) const;
    void paintGroupLabel(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const;
    void paintPreview(QPainter* painter, const QStyleOptionViewItem& option,
                      const QModelIndex& index) const;

    CallListDelegate* cellDelegate;
    QMenu* columns;
    QPersistentModelIndex focusedAtPress;
};

} // namespace qvn

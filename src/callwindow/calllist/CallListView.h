#pragma once

#include <QTableView>
#include <QVariantMap>

namespace qvn {

class CallListDelegate;
class CallListModel;
class CallListRows;

// The call list's grid: the journal's date groups as rows whose mark and label run across the
// row, each open group's calls and footer below it, horizontal grid lines only, the note preview
// line under every call while it is switched on, and a header whose columns the user can move,
// hide and show again. The grid shows the tree of `CallListModel` as flat rows; groups, calls
// and the focused row are given as the tree's indexes.
class CallListView : public QTableView {
    Q_OBJECT
public:
    explicit CallListView(QWidget* parent = nullptr);
    void showCalls(CallListModel* calls);
    CallListRows* rows() const { return m_rows; }
    QHeaderView* header() const { return horizontalHeader(); }

    void expand(const QModelIndex& group);
    void collapse(const QModelIndex& group);
    bool isExpanded(const QModelIndex& group) const;
    void expandAll();
    void collapseAll();
    // The tree's index of a shown row, and of the focused row.
    QModelIndex treeIndex(const QModelIndex& shown) const;
    QModelIndex currentTreeIndex() const;
    void setCurrentTreeIndex(const QModelIndex& index);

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
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyColumnLayout();
    // The width column `c`'s caption needs, as the style draws the header.
    int headerWidth(int c) const;
    // The name column takes the width the others leave, never less than a useful minimum:
    // below that the list scrolls sideways rather than cutting every name short.
    void keepNameRoom();
    // A column whose width the user drags (not fixed, not the stretching name column).
    bool userSizedColumn(int c) const;
    int lineHeight() const;
    // With the preview line, calls are taller than group and footer rows.
    void applyRowHeights();
    void toggle(const QModelIndex& group);
    // The tree's group of a shown group row, else invalid.
    QModelIndex groupAt(const QModelIndex& shown) const;
    QRect markRect(int row) const;
    void paintGroupRow(QPainter* painter, int row, const QRect& rect) const;
    void paintPreview(QPainter* painter, int row, const QRect& rect) const;

    CallListDelegate* cellDelegate;
    QMenu* columns;
    CallListModel* m_calls = nullptr;
    CallListRows* m_rows = nullptr;
    QPersistentModelIndex focusedAtPress;
    QList<int> m_shortRows; // the rows made one line high at the last layout
};

} // namespace qvn

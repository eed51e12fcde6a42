#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

class QTabWidget;
class QWidget;

namespace qvn {

// Lets chosen pages of a page control float: dragging a page's tab out of the tab bar, or
// double-clicking it, makes the page a tool window of its own at the mouse; dock() puts it
// back as the last page, shown. Other pages stay where they are.
class FloatingPages : public QObject {
    Q_OBJECT
public:
    explicit FloatingPages(QTabWidget* pages);

    // `page` (a page of the control) may float from now on.
    void allow(QWidget* page);
    void floatPage(QWidget* page, const QPoint& globalPos);
    void dock(QWidget* page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The page whose tab is at `pos` of the tab bar, if it may float.
    QWidget* floatablePageAt(const QPoint& pos) const;

    QTabWidget* m_pages;
    QObject* m_tabBar;
    QList<QPointer<QWidget>> m_floatable;
    QPointer<QWidget> m_pressed; // the floatable page whose tab the left button went down on
    QPoint m_pressPos;
};

} // namespace qvn

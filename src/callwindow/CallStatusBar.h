#pragma once

#include <QWidget>
#include <array>

namespace qvn {

// One panel's content: an image of the status images and a text; image -1 leaves it empty.
struct StatusPanel {
    int image = -1;
    QString text;
};

// The call window's status bar: three panels the window fills; the bar draws them itself.
// Panels 0 and 1 follow the bar's width, panel 2 keeps its own. A text cut short in its panel
// shows whole in the panel's tooltip.
class CallStatusBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int PanelCount = 3;

    explicit CallStatusBar(QWidget* parent = nullptr);

    void setPanels(const std::array<StatusPanel, PanelCount>& panels);
    const StatusPanel& panel(int index) const { return m_panels.at(index); }
    int panelWidth(int index) const { return m_widths.at(index); }
    QSize sizeHint() const override;

Q_SIGNALS:
    void clicked(const QPoint& globalPos);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The area panel `index` covers, and the part of it its text is drawn in.
    QRect cell(int index) const;
    static QRect textCell(const QRect& cell);

    std::array<StatusPanel, PanelCount> m_panels;
    std::array<int, PanelCount> m_widths{200, 160, 50};
};

} // namespace qvn

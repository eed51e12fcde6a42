/*
 * Paints a bar of three panels from the contents given to setPanels and the widths that
 * resizeEvent works out. setPanels only stores the contents and asks for a repaint; the drawing
 * itself happens in paintEvent. Mouse presses are reported in global coordinates.
 */
#include "callwindow/CallStatusBar.h"

#include "callwindow/ImageLists.h"

#include <QMouseEvent>
#include <QPainter>

namespace qvn {

namespace {
constexpr int TextIndent = 20;
constexpr int TextTop = 2;
} // namespace

CallStatusBar::CallStatusBar(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("StatusBar"));
    // Qt no longer clears the background before painting, so paintEvent has to fill the whole
    // rectangle or old pixels would remain.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // the window never squeezes the status bar away
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void CallStatusBar::setPanels(const std::array<StatusPanel, PanelCount>& panels) {
    m_panels = panels;
    update();
}

QSize CallStatusBar::sizeHint() const {
    // The width follows the current panels, 410 at first; a font height of 16 gives a height of
    // 24.
    return {m_widths[0] + m_widths[1] + m_widths[2], fontMetrics().height() + 2 * TextTop + 4};
}

void CallStatusBar::resizeEvent(QResizeEvent* event) {
    // A bar 600 wide gives two panels of 220; the last one starts at 440 and is painted 160 wide,
    // though its stored width stays 50.
    const int width = this->width() / 3 + 20;
    m_widths[0] = width;
    m_widths[1] = width;
    QWidget::resizeEvent(event);
}

void CallStatusBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& colors = palette();
    p.fillRect(rect(), colors.window());
    int left = 0;
    for (int i = 0; i < PanelCount; ++i) {
        // The last panel may use the rest of the bar for its text.
        const int width =
            i + 1 < PanelCount ? m_widths[i] : qMax(m_widths[i], this->width() - left);
        const QRect cell(left, 0, width, height());
        left += m_widths[i];
        const StatusPanel& content = m_panels[i];
        // Without an image the text keeps its indent, so it does not shift when an image comes or
        // goes.
        if (content.image >= 0)
            p.drawPixmap(cell.topLeft(), ImageLists::statusImage(content.image));
        // Set again for each panel, because the separator line of the one before changed the pen.
        p.setPen(colors.color(QPalette::WindowText));
        // a text longer than its panel ends in "…" rather than run into the next one
        const QRect textCell = cell.adjusted(TextIndent, TextTop, -2, 0);
        p.drawText(textCell, Qt::AlignLeft | Qt::AlignTop,
                   fontMetrics().elidedText(content.text, Qt::ElideRight, textCell.width()));
        if (i + 1 < PanelCount) {
            p.setPen(colors.color(QPalette::Mid));
            p.drawLine(cell.topRight(), cell.bottomRight());
        }
    }
}

void CallStatusBar::mousePressEvent(QMouseEvent* event) {
    Q_EMIT clicked(event->globalPosition().toPoint());
    // The base handler ignores the press, so the parent widget gets it too.
    QWidget::mousePressEvent(event);
}

} // namespace qvn

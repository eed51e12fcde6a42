/*
 * Draws a three-panel status bar and reports clicks on it. The window hands over the contents
 * through setPanels, which stores them and schedules a repaint; resizeEvent keeps the panel widths
 * in step with the bar. Painting and tooltips both take their geometry from cell and textCell, so
 * a tooltip appears for just the texts that paintEvent had to shorten.
 */
#include "callwindow/CallStatusBar.h"

#include "callwindow/ImageLists.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace qvn {

namespace {
// Keeps the text clear of the image, which is drawn at the panel's left edge.
constexpr int TextIndent = 20;
constexpr int TextTop = 2;
} // namespace

CallStatusBar::CallStatusBar(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("StatusBar"));
    // Qt no longer clears the background, so paintEvent must fill the whole area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // the window never squeezes the status bar away
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void CallStatusBar::setPanels(const std::array<StatusPanel, PanelCount>& panels) {
    m_panels = panels;
    update();
}

QSize CallStatusBar::sizeHint() const {
    // The height counts most here, because the vertical size policy is fixed: a font 16 pixels
    // high gives 16 + 4 + 4 = 24.
    return {m_widths[0] + m_widths[1] + m_widths[2], fontMetrics().height() + 2 * TextTop + 4};
}

void CallStatusBar::resizeEvent(QResizeEvent* event) {
    // A bar 600 pixels wide gives panels 0 and 1 220 pixels each; cell then stretches the last
    // panel over the remaining 160, although its own width stays 50.
    const int width = this->width() / 3 + 20;
    m_widths[0] = width;
    m_widths[1] = width;
    QWidget::resizeEvent(event);
}

QRect CallStatusBar::cell(int index) const {
    int left = 0;
    for (int i = 0; i < index; ++i)
        left += m_widths[i];
    // The last panel may use the rest of the bar for its text.
    const int width =
        index + 1 < PanelCount ? m_widths[index] : qMax(m_widths[index], this->width() - left);
    return {left, 0, width, height()};
}

QRect CallStatusBar::textCell(const QRect& cell) {
    return cell.adjusted(TextIndent, TextTop, -2, 0);
}

bool CallStatusBar::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    for (int i = 0; i < PanelCount; ++i) {
        const QRect area = cell(i);
        if (!area.contains(help->pos()))
            continue;
        const QString& text = m_panels[i].text;
        if (fontMetrics().horizontalAdvance(text) > textCell(area).width()) {
            QToolTip::showText(help->globalPos(), text, this, area);
            return true;
        }
        break;
    }
    // No shortened text lies under the mouse, so a tooltip still showing is taken away, and
    // ignoring the event lets the parent widget offer its own.
    QToolTip::hideText();
    event->ignore();
    return true;
}

void CallStatusBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& colors = palette();
    p.fillRect(rect(), colors.window());
    for (int i = 0; i < PanelCount; ++i) {
        const QRect area = cell(i);
        const StatusPanel& content = m_panels[i];
        if (content.image >= 0)
            p.drawPixmap(area.topLeft(), ImageLists::statusImage(content.image));
        p.setPen(colors.color(QPalette::WindowText));
        // a text longer than its panel ends in "…" rather than run into the next one
        const QRect text = textCell(area);
        // Eliding uses the same width that event compares against; change both together.
        p.drawText(text, Qt::AlignLeft | Qt::AlignTop,
                   fontMetrics().elidedText(content.text, Qt::ElideRight, text.width()));
        // The last panel has no neighbour on its right and gets no separator.
        if (i + 1 < PanelCount) {
            p.setPen(colors.color(QPalette::Mid));
            p.drawLine(area.topRight(), area.bottomRight());
        }
    }
}

void CallStatusBar::mousePressEvent(QMouseEvent* event) {
    // The position is global so that a receiver can open a popup menu there without converting it.
    Q_EMIT clicked(event->globalPosition().toPoint());
    QWidget::mousePressEvent(event);
}

} // namespace qvn

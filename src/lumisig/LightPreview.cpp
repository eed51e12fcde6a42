/*
 * Draws a running preview of a light profile: a lamp in the current colour and a strip of the
 * whole window. setSteps turns the steps into phases of colour and length, and a clock gives the
 * moment played, from which each repaint works out everything anew. The frame timer runs only
 * while the widget is shown.
 */
#include "lumisig/LightPreview.h"

#include <QPainter>

namespace lumisig {

namespace {
const QColor Dark(40, 40, 40);
constexpr int LampSize = 28;
} // namespace

LightPreview::LightPreview(QWidget* parent)
    : QWidget(parent) {
    // Repaints 20 times a second, twice as often as the played tenth changes.
    m_frame.setInterval(50);
    connect(&m_frame, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    setFixedHeight(LampSize + 12);
}

QSize LightPreview::sizeHint() const {
    return {600, LampSize + 12};
}

void LightPreview::setSteps(const std::array<StepSettings, EditedSteps>& steps) {
    m_phases = lightSequence(steps, WindowTenths);
    m_clock.restart();
    update();
}

// Phases lie end to end. With lengths 5 and 3, tenth 6 is past the first (6 < 5 fails) and inside
// the second (6 < 8). Beyond the last phase the colour is invalid, which is painted dark.
QColor LightPreview::colourAt(int tenths) const {
    int start = 0;
    for (const LightPhase& phase : m_phases) {
        if (tenths < start + phase.tenths)
            return phase.colour;
        start += phase.tenths;
    }
    return {};
}

int LightPreview::playedTenths() const {
    // Wraps round at the window's end: with 100 tenths, 12340 ms gives 123 and then 23. Before the
    // clock first starts, it is 0.
    return m_clock.isValid() ? int(m_clock.elapsed() / 100 % WindowTenths) : 0;
}

void LightPreview::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Showing the widget plays the profile from its beginning again.
    m_clock.restart();
    m_frame.start();
}

void LightPreview::hideEvent(QHideEvent* event) {
    m_frame.stop();
    QWidget::hideEvent(event);
}

// The lamp on the left, then ten seconds of the profile with the moment played marked.
void LightPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int now = playedTenths();
    const QColor lamp = colourAt(now);
    p.setPen(QPen(palette().color(QPalette::Mid), 1));
    p.setBrush(lamp.isValid() ? lamp : Dark);
    p.drawEllipse(QRect(4, (height() - LampSize) / 2, LampSize, LampSize));

    const QRect strip(LampSize + 16, 6, width() - LampSize - 22, height() - 12);
    p.setPen(Qt::NoPen);
    p.setBrush(Dark);
    p.drawRect(strip);
    int start = 0;
    for (const LightPhase& phase : m_phases) {
        // Both edges come from running totals, so a phase begins exactly where the last one ended
        // and rounding leaves no gaps.
        const int x0 = strip.left() + strip.width() * start / WindowTenths;
        // Cuts a phase that runs past the window at the strip's right end.
        start = qMin(start + phase.tenths, int(WindowTenths));
        const int x1 = strip.left() + strip.width() * start / WindowTenths;
        if (phase.colour.isValid()) {
            p.setBrush(phase.colour);
            // A QRect made from two points includes both, so the right edge is x1 - 1 to keep off
            // the next phase.
            p.drawRect(QRect(QPoint(x0, strip.top()), QPoint(x1 - 1, strip.bottom())));
        }
    }
    p.setPen(QPen(palette().color(QPalette::Highlight), 2));
    const int x = strip.left() + strip.width() * now / WindowTenths;
    p.drawLine(x, strip.top() - 3, x, strip.bottom() + 3);
}

} // namespace lumisig

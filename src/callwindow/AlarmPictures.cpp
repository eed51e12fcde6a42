/*
 * Paints the alarm pictures in code rather than loading image files. alarmIcon asks draw for one
 * pixmap per icon size; draw clears a canvas, scales the painter from grid units to pixels and
 * hands it to the drawing function of the alarm kind. Those functions work in grid units and rely
 * on starting with the painter's default pen and brush.
 */
#include "callwindow/AlarmPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace qvn {

namespace {

// All pictures are drawn on a 32 x 32 grid and scaled to the size asked for.
constexpr int Grid = 32;

void drawLifebuoy(QPainter& p) {
    const QRectF ring(4, 4, 24, 24);
    p.setPen(QPen(Qt::white, 7));
    p.drawEllipse(ring);
    p.setPen(QPen(QColor(0xd3, 0x1f, 0x1f), 7, Qt::SolidLine, Qt::FlatCap));
    // Qt counts arc angles in sixteenths of a degree. Quarter 1 starts at (90 + 22) * 16 = 1792
    // and spans 45 degrees, which leaves 45 degrees of white before the next red arc; the flat
    // caps keep the red from reaching into it.
    for (int quarter = 0; quarter < 4; ++quarter)
        p.drawArc(ring, (quarter * 90 + 22) * 16, 45 * 16);
    p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
    p.setBrush(Qt::NoBrush);
    // The ring has radius 12 and a 7-unit pen, so it covers radii 8.5 to 15.5; the two grey
    // circles lie exactly on those edges.
    p.drawEllipse(QRectF(0.5, 0.5, 31, 31));
    p.drawEllipse(QRectF(7.5, 7.5, 17, 17));
}

void drawFlame(QPainter& p) {
    const auto flame = [](qreal top, qreal width, qreal bottom) {
        QPainterPath path;
        const qreal mid = Grid / 2.0;
        path.moveTo(mid, top);
        // With both control points at the same distance, the curve bulges to three quarters of
        // `width`: 14 gives 10.5 units on each side of the middle.
        path.cubicTo(mid + width, top + 9, mid + width, bottom - 3, mid, bottom);
        path.cubicTo(mid - width, bottom - 3, mid - width, top + 9, mid, top);
        return path;
    };
    p.setPen(QPen(QColor(0x9a, 0x1b, 0x00), 1));
    p.setBrush(QColor(0xe6, 0x3a, 0x00));
    p.drawPath(flame(1, 14, 31));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xc4, 0x1a));
    p.drawPath(flame(12, 8, 30));
}

void drawBlueLight(QPainter& p) {
    p.setPen(QPen(QColor(0x1e, 0x5a, 0xd6), 2, Qt::SolidLine, Qt::RoundCap));
    for (const qreal angle : {-60.0, -30.0, 0.0, 30.0, 60.0}) {
        // Angle 0 means straight up, hence the 90 degrees taken off in a system whose y axis
        // points down; that ray runs from (16, 6) to (16, 1).
        const qreal a = (angle - 90) * M_PI / 180;
        p.drawLine(QPointF(16 + 10 * std::cos(a), 16 + 10 * std::sin(a)),
                   QPointF(16 + 15 * std::cos(a), 16 + 15 * std::sin(a)));
    }
    QPainterPath dome;
    dome.moveTo(8, 26);
    // The negative sweep runs clockwise, from (8, 24) over the top at (16, 10) to (24, 24).
    dome.arcTo(QRectF(8, 10, 16, 28), 180, -180);
    dome.closeSubpath();
    p.setPen(QPen(QColor(0x0b, 0x2a, 0x80), 1));
    p.setBrush(QColor(0x2f, 0x7b, 0xff));
    p.drawPath(dome);
    p.setBrush(QColor(0x40, 0x40, 0x40));
    p.drawRect(QRectF(5, 26, 22, 5));
}

void drawOctagon(QPainter& p) {
    QPolygonF octagon;
    for (int corner = 0; corner < 8; ++corner) {
        // The half step of 22.5 degrees turns the octagon so that it has flat sides at the top,
        // bottom, left and right.
        const qreal a = (corner * 45 + 22.5) * M_PI / 180;
        octagon << QPointF(16 + 15.5 * std::cos(a), 16 + 15.5 * std::sin(a));
    }
    p.setPen(QPen(QColor(0x70, 0x00, 0x00), 1));
    p.setBrush(QColor(0xb0, 0x00, 0x00));
    p.drawPolygon(octagon);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(13.5, 6, 5, 13), 2, 2);
    p.drawEllipse(QRectF(13.5, 21, 5, 5));
}

QPixmap draw(AlarmKind alarm, int size) {
    QPixmap picture(size, size);
    // A new pixmap has undefined content, so it must be cleared before drawing.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(qreal(size) / Grid, qreal(size) / Grid);
    switch (alarm) {
    case AlarmKind::Hilfe:
        drawLifebuoy(p);
        break;
    case AlarmKind::Feuer:
        drawFlame(p);
        break;
    case AlarmKind::Polizei:
        drawBlueLight(p);
        break;
    case AlarmKind::Amok:
        drawOctagon(p);
        break;
    }
    return picture;
}

} // namespace

QIcon alarmIcon(AlarmKind alarm) {
    QIcon icon;
    for (const int size : {16, 24, 32, 48})
        icon.addPixmap(draw(alarm, size));
    return icon;
}

} // namespace qvn

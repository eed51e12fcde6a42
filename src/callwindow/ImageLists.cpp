/*
 * Paints the button and status pictures at run time, a new image for each call. buttonImage()
 * prepares a transparent canvas and a black or grey pen, and drawButtonGlyph() draws the shape for
 * the index. The shapes take their colour from that pen, so one drawing serves both variants.
 * statusImage() picks a colour by index and leaves the disc to stateDisc(), adding a cross for one
 * index. An unknown index gives an empty button image or a plain grey disc.
 */
#include "callwindow/ImageLists.h"

#include "widgets/StateDisc.h"

#include <QPainter>
#include <QPainterPath>

namespace qvn::ImageLists {

namespace {
// The glyph coordinates are written for a 32 x 32 canvas and do not scale with this constant.
constexpr int ButtonSize = 32;
constexpr int StatusSize = 16;

// Draws around the canvas centre so the handset can be turned. The end at (-11, -4) lands on (5,
// 12) at 0 degrees and on (27, 20) at 180.
void drawHandset(QPainter& p, qreal angle) {
    p.save();
    p.translate(16, 16);
    p.rotate(angle);
    QPainterPath handset;
    handset.moveTo(-11, -6);
    handset.cubicTo(-4, -11, 4, -11, 11, -6);
    p.setPen(QPen(p.pen().color(), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(handset);
    p.setPen(QPen(p.pen().color(), 7, Qt::SolidLine, Qt::RoundCap));
    p.drawPoint(QPointF(-11, -4));
    p.drawPoint(QPointF(11, -4));
    // Brings back the thin pen and the unrotated coordinates that callers go on drawing with.
    p.restore();
}

void drawArrow(QPainter& p, QPointF from, QPointF to) {
    p.drawLine(from, to);
    // Runs from the tip back to the tail, so a copy with a new length and angle still starts at
    // the tip. For (16, 4) to (16, 20) its angle is 90, and the barbs point to 120 and 60.
    const QLineF shaft(to, from);
    for (qreal turn : {30.0, -30.0}) {
        QLineF head = shaft;
        head.setLength(7);
        head.setAngle(shaft.angle() + turn);
        p.drawLine(head);
    }
}

void drawButtonGlyph(QPainter& p, int index) {
    switch (index) {
    case 2: // conference: three heads
        for (QPointF head : {QPointF(8, 12), QPointF(16, 9), QPointF(24, 12)}) {
            p.drawEllipse(head, 3.5, 3.5);
            // Qt counts arc angles in sixteenths of a degree, so 180 * 16 is the upper half
            // circle, the shoulders.
            p.drawArc(QRectF(head.x() - 6, head.y() + 5, 12, 12), 0, 180 * 16);
        }
        break;
    case 5: // pick-up: arrow down into the tray
        drawArrow(p, {16, 4}, {16, 20});
        p.drawPolyline(QPolygonF({{6, 18}, {6, 27}, {26, 27}, {26, 18}}));
        break;
    case 6: // transfer: from one party to the other
        p.drawEllipse(QPointF(7, 16), 3, 3);
        drawArrow(p, {11, 16}, {27, 16});
        break;
    case 8: // record
        p.drawEllipse(QPointF(16, 16), 11, 11);
        // Set after the ring is drawn, so that only the inner dot is filled.
        p.setBrush(p.pen().color());
        p.drawEllipse(QPointF(16, 16), 6, 6);
        break;
    case SearchImage:
        p.drawEllipse(QPointF(13, 13), 8, 8);
        p.setPen(QPen(p.pen().color(), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(19, 19), QPointF(27, 27));
        break;
    case 10: // lift the handset
        drawHandset(p, 0);
        drawArrow(p, {16, 28}, {16, 15});
        break;
    case 11: // hang up
        drawHandset(p, 180);
        p.drawLine(QPointF(5, 10), QPointF(27, 10));
        break;
    case 12: // hold
        p.setBrush(p.pen().color());
        p.drawRect(QRectF(9, 7, 5, 18));
        p.drawRect(QRectF(18, 7, 5, 18));
        break;
    case 14: // keypad
        p.setBrush(p.pen().color());
        // Squares of 4 in steps of 7: columns start at x = 7, 14 and 21, rows at y = 4, 11, 18 and
        // 25.
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 3; ++column)
                p.drawRect(QRectF(7 + column * 7, 4 + row * 7, 4, 4));
        }
        break;
    case 15: { // forwarding: a bent arrow
        QPainterPath bend;
        bend.moveTo(6, 26);
        bend.cubicTo(6, 10, 14, 8, 24, 8);
        p.drawPath(bend);
        drawArrow(p, {20, 8}, {27, 8});
        break;
    }
    default:
        break;
    }
}

QColor statusColor(int index) {
    switch (index) {
    case 1:
    case 3:
        return QColor(0x2e, 0xa0, 0x43); // registered / active
    case 2:
        return QColor(0xc6, 0x28, 0x28); // inactive
    case 7:
        return QColor(0xf2, 0xb7, 0x05); // light connected
    default:
        return QColor(0x90, 0x90, 0x90); // offline, no device
    }
}
} // namespace

QIcon buttonImage(int index, bool grey) {
    QPixmap image(ButtonSize, ButtonSize);
    // A new pixmap has undefined content, so it must be filled before painting.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(grey ? QColor(0xb4, 0xb4, 0xb4) : QColor(0x20, 0x20, 0x20), 2.2, Qt::SolidLine,
                  Qt::RoundCap, Qt::RoundJoin));
    drawButtonGlyph(p, index);
    return QIcon(image);
}

QPixmap statusImage(int index) {
    return stateDisc(StatusSize, QRectF(2.5, 2.5, 11, 11), statusColor(index),
                     [index](QPainter& p) {
                         if (index != 6)
                             return;
                         // no device: crossed out
                         p.setPen(QPen(Qt::white, 1.6));
                         // The cross runs from 5.5 to 10.5 both ways, centred on 8 like the disc
                         // (2.5 + 11 / 2).
                         p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
                         p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
                     });
}

} // namespace qvn::ImageLists

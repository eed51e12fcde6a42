/*
 * Paints two square pictures at run time, so no image files are needed. Both use the same
 * silhouette in colours of their own, and the second adds a question mark at the upper right.
 */
#include "callwindow/contact/ContactPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace qvn {

namespace {

constexpr int Size = 96;

QPixmap silhouette(const QColor& background, const QColor& figure) {
    QPixmap picture(Size, Size);
    picture.fill(background);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(figure);
    p.drawEllipse(QRectF(Size * 0.32, Size * 0.14, Size * 0.36, Size * 0.36)); // head
    // Qt counts angles in sixteenths of a degree, so this is the upper half of the ellipse. Its
    // flat edge lies at 0.56 + 0.40 = 0.96 of the height, just inside the picture.
    p.drawChord(QRectF(Size * 0.14, Size * 0.56, Size * 0.72, Size * 0.80), 0, 180 * 16);
    return picture;
}

} // namespace

QPixmap defaultContactPicture() {
    return silhouette(QColor(0xe4, 0xe8, 0xee), QColor(0x8a, 0x97, 0xa8));
}

QPixmap unknownCallerPicture() {
    QPixmap picture = silhouette(QColor(0xf1, 0xe9, 0xdc), QColor(0xb0, 0xa4, 0x90));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // the question mark is drawn as strokes: no dependency on the fonts of the system
    QPen pen(QColor(0x3c, 0x5a, 0x8c), Size * 0.07, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPainterPath hook;
    hook.arcMoveTo(QRectF(Size * 0.58, Size * 0.06, Size * 0.28, Size * 0.24), 160);
    // From 160 degrees clockwise by 250 ends at -90, the bottom centre of the box, from where the
    // line runs straight down.
    hook.arcTo(QRectF(Size * 0.58, Size * 0.06, Size * 0.28, Size * 0.24), 160, -250);
    hook.lineTo(Size * 0.72, Size * 0.40);
    p.drawPath(hook);
    p.drawPoint(QPointF(Size * 0.72, Size * 0.50));
    return picture;
}

} // namespace qvn

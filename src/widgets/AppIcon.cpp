/*
 * Paints the icon from vector shapes, afresh for each size, so small versions are not scaled down
 * from a large one.
 */
#include "widgets/AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace qvn {

QImage appIconImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 139, 160));
    // The half-pixel inset keeps the smoothed rim inside the image.
    p.drawEllipse(QRectF(0.5, 0.5, size - 1.0, size - 1.0));
    // A handset: two ear pieces joined by an arc.
    p.scale(size / 32.0, size / 32.0);
    // Coordinates lie on a 32-unit grid; at size 64 the point (9, 8) lands on (18, 16).
    QPainterPath handset;
    handset.moveTo(9, 8);
    handset.cubicTo(6, 14, 14, 25, 23, 24);
    handset.lineTo(25, 20);
    handset.lineTo(21, 17);
    handset.lineTo(18, 19);
    handset.cubicTo(15, 17, 14, 15, 13, 13);
    handset.lineTo(15, 10);
    handset.lineTo(12, 6);
    handset.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(handset);
    p.end();
    return image;
}

QIcon appIcon() {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(appIconImage(size)));
    return icon;
}

} // namespace qvn

/*
 * Paints an antialiased disc and then calls `sign`, if given, with the same painter, whose pen and
 * brush are still those of the disc.
 */
#include "widgets/StateDisc.h"

#include <QPainter>

namespace qvn {

QPixmap stateDisc(int size, const QRectF& disc, const QColor& color,
                  const std::function<void(QPainter&)>& sign) {
    QPixmap image(size, size);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(color.darker(140));
    p.setBrush(color);
    p.drawEllipse(disc);
    if (sign)
        sign(p);
    return image;
}

} // namespace qvn

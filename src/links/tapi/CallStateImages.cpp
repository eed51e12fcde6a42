#include "links/tapi/CallStateImages.h"

#include "widgets/StateDisc.h"

#include <QPainter>

namespace qvn::CallStateImages {

namespace {
constexpr int Size = 16;

QColor stateColor(int index) {
    switch (index) {
    case 2:
        return QColor(0x1e, 0x6f, 0xc8); // dialing: blue
    case 3:
    case 7:
        return QColor(0x2e, 0xa0, 0x43); // talking: green
    case 4:
        return QColor(0xef, 0x8a, 0x05); // ringing here: orange
    case 5:
        return QColor(0xd8, 0xb0, 0x00); // held: yellow
    case 6:
    case 8:
        return QColor(0xc6, 0x28, 0x28); // ended, busy: red
    default:
        return QColor(0x90, 0x90, 0x90); // idle, unknown: grey
    }
}

// The white sign on the coloured disc that tells states of one colour apart.
void drawSign(QPainter& p, int index) {
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::white);
    switch (index) {
    case 2: // dialing: an arrow out
        p.drawLine(QPointF(5, 8), QPointF(11, 8));
        p.drawLine(QPointF(8.5, 5.5), QPointF(11, 8));
        p.drawLine(QPointF(8.5, 10.5), QPointF(11, 8));
        break;
    case 4: // offering: an arrow in
        p.drawLine(QPointF(5, 8), QPointF(11, 8));
        p.drawLine(QPointF(7.5, 5.5), QPointF(5, 8));
        p.drawLine(QPointF(7.5, 10.5), QPointF(5, 8));
        break;
    case 5: // held: two bars
        p.drawLine(QPointF(6.5, 5), QPointF(6.5, 11));
        p.drawLine(QPointF(9.5, 5), QPointF(9.5, 11));
        break;
    case 6: // disconnected: a cross
        p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
        break;
    case 7: // conferenced: three dots
        for (qreal x : {5.0, 8.0, 11.0})
            p.drawEllipse(QPointF(x, 8), 1, 1);
        break;
    case 8: // busy: a bar
        p.drawLine(QPointF(5, 8), QPointF(11, 8));
        break;
    case 1: // idle: a hollow disc
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(8, 8), 3, 3);
        break;
    default:
        break;
    }
}
} // namespace

QIcon image(int index) {
    return QIcon(stateDisc(Size, QRectF(1.5, 1.5, 13, 13), stateColor(index),
                           [index](QPainter& p) { drawSign(p, index); }));
}

} // namespace qvn::CallStateImages

/*
 * Draws the list's small pictures in code on a transparent square canvas and picks the one that
 * fits a call or a button state. A row's direction and connect state first become an image number,
 * which then selects the picture. Direction and note pictures are built on first use and shared
 * afterwards, while button icons are drawn anew on every request. QPixmap needs a QGuiApplication,
 * so nothing here may paint before that exists.
 */
#include "callwindow/calllist/CallListIcons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace qvn::calllisticons {

namespace {

constexpr int Size = 32;

template <class Draw> QPixmap painted(Draw draw) {
    QPixmap pm(Size, Size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return pm;
}

// A diagonal arrow: pointing up-right (away from us) for outgoing calls, down-left for
// incoming ones; a missing connection crosses it out.
QPixmap arrow(bool outgoing, const QColor& colour, bool crossed) {
    return painted([&](QPainter& p) {
        p.setPen(QPen(colour, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF tail = outgoing ? QPointF(7, 25) : QPointF(25, 7);
        const QPointF head = outgoing ? QPointF(25, 7) : QPointF(7, 25);
        p.drawLine(tail, head);
        // The barbs run from the head, one level and one upright. Outgoing, they go from (25,7) to
        // (14,7) and (25,18); incoming, from (7,25) to (18,25) and (7,14).
        const qreal d = outgoing ? -11 : 11;
        p.drawLine(head, head + QPointF(d, 0));
        p.drawLine(head, head + QPointF(0, -d));
        if (crossed) {
            p.setPen(QPen(QColor(200, 0, 0), 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(18, 20), QPointF(28, 30));
            p.drawLine(QPointF(28, 20), QPointF(18, 30));
        }
    });
}

QPixmap funnel(bool filled) {
    return painted([&](QPainter& p) {
        QPainterPath path;
        path.moveTo(4, 5);
        path.lineTo(28, 5);
        path.lineTo(18, 17);
        path.lineTo(18, 28);
        path.lineTo(14, 25);
        path.lineTo(14, 17);
        path.closeSubpath();
        p.setPen(QPen(QColor(40, 40, 40), 2));
        p.setBrush(filled ? QColor(30, 110, 200) : QColor(Qt::transparent));
        p.drawPath(path);
    });
}

QPixmap sheet(bool crossed) {
    return painted([&](QPainter& p) {
        p.setPen(QPen(QColor(90, 70, 20), 2));
        p.setBrush(QColor(255, 236, 140));
        p.drawRect(QRectF(6, 3, 20, 26));
        p.setPen(QPen(QColor(90, 70, 20), 1.5));
        // Three text lines, at y = 10, 16 and 22.
        for (int y = 10; y <= 22; y += 6)
            p.drawLine(QPointF(10, y), QPointF(22, y));
        if (crossed) {
            p.setPen(QPen(QColor(200, 0, 0), 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(4, 28), QPointF(28, 4));
        }
    });
}

} // namespace

DirectionImage directionImage(const QString& richtung, bool connected) {
    // The comparison is exact: "Geh" or an empty direction ends at NoImage.
    if (richtung == u"geh")
        return connected ? OutgoingConnected : OutgoingNotConnected;
    if (richtung == u"kom")
        return connected ? IncomingAnswered : IncomingMissed;
    return NoImage;
}

QPixmap directionPixmap(DirectionImage image) {
    static const QHash<int, QPixmap> pictures{
        {OutgoingConnected, arrow(true, QColor(20, 140, 40), false)},
        {OutgoingNotConnected, arrow(true, QColor(130, 130, 130), true)},
        {IncomingAnswered, arrow(false, QColor(30, 90, 200), false)},
        {IncomingMissed, arrow(false, QColor(200, 0, 0), true)},
    };
    // NoImage has no entry and gives a null pixmap, which CallListDelegate::paintImage() does not
    // draw.
    return pictures.value(image);
}

QPixmap notePixmap() {
    static const QPixmap note = sheet(false);
    return note;
}

QIcon notesButtonIcon(ToolbarImage image) {
    return QIcon(image == NotesHideImage ? sheet(true) : sheet(false));
}

QIcon filterButtonIcon(FilterImage image) {
    return QIcon(funnel(image == FilterOnImage));
}

} // namespace qvn::calllisticons

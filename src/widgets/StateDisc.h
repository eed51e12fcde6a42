#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <functional>

class QPainter;

namespace qvn {

// A small state image, drawn rather than shipped: a coloured disc with a darker rim on a
// transparent square of `size` pixels; `sign` draws on top of it.
QPixmap stateDisc(int size, const QRectF& disc, const QColor& color,
                  const std::function<void(QPainter&)>& sign = {});

} // namespace qvn

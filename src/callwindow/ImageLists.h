#pragma once

#include <QIcon>
#include <QPixmap>

namespace qvn {

// The call window's pictures, drawn rather than shipped: the 32 x 32 button images
// (ImageListBlack / ImageListGray, indexed by the actions' "ImageIndex") and the 16 x 16
// status images of the status bar.
namespace ImageLists {

constexpr int SearchImage = 9;

QIcon buttonImage(int index, bool grey);
QPixmap statusImage(int index);

} // namespace ImageLists

} // namespace qvn

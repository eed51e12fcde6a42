#pragma once

#include <QIcon>
#include <QImage>

namespace qvn {

// The program's icon (tray and windows), drawn so that no image file has to be found.
QIcon appIcon();
// The icon drawn at one size (also for the icon files of the desktop's theme).
QImage appIconImage(int size);

} // namespace qvn

#pragma once

#include <QIcon>

namespace qvn {

// The program's icon (tray and windows), drawn so that no image file has to be found.
QIcon appIcon();

} // namespace qvn

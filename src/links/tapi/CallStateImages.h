#pragma once

#include <QIcon>

namespace qvn {

// The small images of the TAPI call list (`ImageListTapi`), one per call-state group: 0 any
// other, 1 idle, 2 dialing or ringing back, 3 connected, 4 offering, 5 held, 6 disconnected,
// 7 conferenced, 8 busy.
namespace CallStateImages {

constexpr int Count = 9;
QIcon image(int index);

} // namespace CallStateImages

} // namespace qvn

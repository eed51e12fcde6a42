#pragma once

#include <QPixmap>

namespace qvn {

// The pictures the contact panel draws itself (the same pixels on every call).
// A neutral silhouette: a contact without photo, and the panel before any lookup.
QPixmap defaultContactPicture();
// A silhouette with a question mark: a caller not (yet) found in the contacts.
QPixmap unknownCallerPicture();

} // namespace qvn

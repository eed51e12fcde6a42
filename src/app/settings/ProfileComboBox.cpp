/*
 * Emits aboutToDropDown first, so directly connected slots can refill the list.
 */
#include "app/settings/ProfileComboBox.h"

namespace qvn {

void ProfileComboBox::showPopup() {
    Q_EMIT aboutToDropDown();
    QComboBox::showPopup();
}

} // namespace qvn

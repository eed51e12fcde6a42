/*
 * Ties a dialog to a link that has no window itself: placement follows the call window, lifetime
 * follows the link.
 */
#include "links/LinkDialogs.h"

#include "links/DeviceLink.h"
#include "widgets/DialogPlacement.h"

#include <QLineEdit>

namespace qvn {

QWidget* callWindowOf(const DeviceLink& link) {
    if (QLineEdit* field = link.dialField())
        return field->window();
    return dialogOwnerWindow();
}

void adoptLinkDialog(QWidget* dialog, DeviceLink& link) {
    if (QWidget* window = callWindowOf(link))
        attachDialog(dialog, window);
    else
        keepAboveStayOnTop(dialog);
    // The dialog is the context object, so one that was closed and freed earlier drops this
    // connection and is not deleted twice.
    QObject::connect(&link, &QObject::destroyed, dialog, [dialog] { delete dialog; });
}

void showCentred(QWidget* dialog, DeviceLink& link) {
    adoptLinkDialog(dialog, link);
    dialog->show();
    // placed once shown, when its frame has its final size
    centreOnScreen(dialog, callWindowOf(link));
}

} // namespace qvn

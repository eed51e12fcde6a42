#pragma once

class QWidget;

namespace qvn {

class DeviceLink;

// A link is no window: the dialogs it opens belong to the call window the user works in, so
// they open over it (also while it stays on top), yet they still end with the link.

// The call window: the window of the link's dial field, else the window the user works in.
QWidget* callWindowOf(const DeviceLink& link);

// Makes `dialog` a window of the call window (transient for it, above it while it stays on
// top) that is freed with `link`.
void adoptLinkDialog(QWidget* dialog, DeviceLink& link);

// Adopts the dialog and shows it centred on the call window's screen.
void showCentred(QWidget* dialog, DeviceLink& link);

} // namespace qvn

#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace qvn {

// Reads the text the user has selected in whatever application has the focus, for the dial
// hotkey. Call it after the hotkey's release.
//
// On X11: the PRIMARY selection when it holds text (X11 keeps a selection readable without a
// copy); only otherwise the copy shortcut Ctrl+C is faked into the focused window, followed by
// a wait of at most 500 ms for the clipboard to change. The result is the clipboard text, or the
// previous clipboard text when nothing changed. Terminal windows never get Ctrl+C (it would
// interrupt their program); there the previous clipboard text is the result.
// On a Wayland session: the primary selection, else the clipboard, through the compositor
// (WaylandSelectionReader).
// Elsewhere: the clipboard text as it is, since no copy shortcut can be sent.
class SelectionReader {
public:
    virtual ~SelectionReader() = default;

    // The Wayland reader on a Wayland session, the X11 reader on the xcb platform of an X11
    // session, otherwise the clipboard reader.
    static std::unique_ptr<SelectionReader> create();

    virtual QString selectedText() = 0;
    // A read that may run on a worker thread, for readers that wait on another program (the
    // Wayland one); empty where the read must run on the GUI thread.
    virtual std::function<QString()> backgroundRead() const { return {}; }
};

// The clipboard as it is; for platforms without a way to copy from other applications.
class ClipboardSelectionReader : public SelectionReader {
public:
    QString selectedText() override;
};

} // namespace qvn

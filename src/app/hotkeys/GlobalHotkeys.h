#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace qvn {

// System-wide hotkeys: keys that reach Quorvin whichever application has the focus.
//
// Keys are given as Windows virtual-key codes, as the settings store them: function key n
// (1 to 12) is 111 + n, so F1 = 112, F8 = 119, F12 = 123. Keys are registered without modifier
// keys; NumLock and CapsLock do not matter.
//
// Usage:
//   auto hotkeys = GlobalHotkeys::create(this);
//   if (!hotkeys->unavailableReason().isEmpty()) hint(hotkeys->unavailableReason()); // once
//   connect(hotkeys.get(), &GlobalHotkeys::activated, this, &TMainForm::onHotkey);
//   hotkeys->registerKey(DialHotkeyId, 119);
//
// `activated` is emitted after the key is RELEASED, from the event loop (never inside the
// handling of the X event): key presses faked while the hotkey is still held would come back
// to the grab, so the dial action must start after the release.
class GlobalHotkeys : public QObject {
    Q_OBJECT
public:
    // On a Wayland session the portal's GlobalShortcuts, else KDE's kglobalaccel where it runs,
    // else nothing; on the xcb platform of an X11
    // session the X11 implementation; otherwise one that does nothing and says why.
    static std::unique_ptr<GlobalHotkeys> create(QObject* parent = nullptr);

    // Registers `virtualKey` under `id`, replacing the key `id` had before. Returns false when
    // the key cannot be had: another program holds it, another id of ours uses it, the code is
    // not a function key F1 to F12, or there are no global hotkeys here. Failures are silent.
    virtual bool registerKey(int id, int virtualKey) = 0;
    // Releases the key of `id`; unknown ids are ignored.
    virtual void unregisterKey(int id) = 0;

    // Empty when global hotkeys work; otherwise the German text that says they are unavailable,
    // for the program to show once.
    virtual QString unavailableReason() const { return {}; }
    // The German text on the state of the desktop's service that holds the keys, where one does
    // and its state changes after the start; empty otherwise.
    virtual QString serviceState() const { return {}; }

Q_SIGNALS:
    void activated(int id);
    void serviceStateChanged();

protected:
    using QObject::QObject;
};

} // namespace qvn

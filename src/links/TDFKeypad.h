#pragma once

#include <QWidget>

class QAbstractButton;

namespace qvn {

class DeviceLink;

// The keypad: twelve keys "1" … "9", "*", "0", "#" that send their caption as tones through
// the link that opened it. It frees itself when closed.
class TDFKeypad : public QWidget {
    Q_OBJECT
public:
    explicit TDFKeypad(QWidget* parent = nullptr);

    // Opens a keypad of `link` beside the call window; it is freed with the link.
    static TDFKeypad* open(DeviceLink& link);

    // Places the keypad at `window`'s top, its right edge 1 pixel left of the window, fully
    // on the screen (right of the window when there is no room on its left).
    void placeBeside(const QWidget* window);

Q_SIGNALS:
    void keyClicked(QAbstractButton* key);
};

} // namespace qvn

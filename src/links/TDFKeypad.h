#pragma once

#include <QWidget>

class QAbstractButton;

namespace qvn {

// The keypad: twelve keys "1" … "9", "*", "0", "#" that send their caption as tones through
// the link that opened it. It frees itself when closed.
class TDFKeypad : public QWidget {
    Q_OBJECT
public:
    explicit TDFKeypad(QWidget* parent = nullptr);

    // Places the keypad at `window`'s top, its right edge 1 pixel left of the window.
    void placeBeside(const QWidget* window);

Q_SIGNALS:
    void keyClicked(QAbstractButton* key);
};

} // namespace qvn

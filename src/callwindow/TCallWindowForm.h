#pragma once

#include <QMainWindow>

namespace qvn {

// The window the user works in. Closing it only hides it, unless its Tag is 1 (the program
// ends).
class TCallWindowForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TCallWindowForm(QWidget* parent = nullptr);

    int Tag = 0;
    // Shows the window in its normal state in front of the others.
    void bringToFront();

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace qvn

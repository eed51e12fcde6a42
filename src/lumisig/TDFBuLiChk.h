#pragma once

#include <QWidget>

class QPlainTextEdit;
class QTabWidget;

namespace lumisig {

// "BusyLight Log": the library's event lines while it is open. Closing frees it.
class TDFBuLiChk : public QWidget {
    Q_OBJECT
public:
    explicit TDFBuLiChk(QWidget* parent = nullptr);
    void append(const QString& line);
    // Shows the log right of `dialog`, moved as far as needed to be fully on the screen that
    // holds the dialog (the library has no part of the program's window placement).
    void showBeside(const QWidget* dialog);

    QTabWidget* PCBuLiChk;
    QPlainTextEdit* BuLiMemoResult;
};

} // namespace lumisig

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

    QTabWidget* PCBuLiChk;
    QPlainTextEdit* BuLiMemoResult;
};

} // namespace lumisig

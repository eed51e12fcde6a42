#pragma once

#include <QWidget>

class QLabel;

namespace qvn {

// A small notice window with a picture and two centred lines. It takes its caption at once,
// fills the lines when shown, and frees itself when closed.
class TDFMsgTim : public QWidget {
    Q_OBJECT
public:
    TDFMsgTim(const QString& caption, const QString& line1, const QString& line2,
              QWidget* parent = nullptr);

    QLabel* Lab1;
    QLabel* Lab2;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_line1;
    QString m_line2;
};

} // namespace qvn

/*
 * Shows a small notice with an information picture and two centred lines of text, which does not
 * block the caller and frees itself when closed.
 */
#include "links/TDFMsgTim.h"

#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace qvn {

TDFMsgTim::TDFMsgTim(const QString& caption, const QString& line1, const QString& line2,
                     QWidget* parent)
    : QWidget(parent, Qt::Tool)
    , Lab1(new QLabel(this))
    , Lab2(new QLabel(this))
    , m_line1(line1)
    , m_line2(line2) {
    setObjectName(QStringLiteral("DFMsgTim"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);
    auto* picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    picture->setAlignment(Qt::AlignCenter);
    Lab1->setObjectName(QStringLiteral("Lab1"));
    Lab2->setObjectName(QStringLiteral("Lab2"));
    auto* layout = new QVBoxLayout(this);
    for (QLabel* label : {picture, Lab1, Lab2}) {
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
}

// The lines are held back until the window is shown, so Lab1 and Lab2 are empty before that. Each
// show sets the constructor's texts again, replacing whatever was put into the labels meanwhile.
void TDFMsgTim::showEvent(QShowEvent* event) {
    Lab1->setText(m_line1);
    Lab2->setText(m_line2);
    QWidget::showEvent(event);
}

} // namespace qvn

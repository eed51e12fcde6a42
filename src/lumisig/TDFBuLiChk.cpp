/*
 * Shows log lines in a read-only text tab of a separate window, which can be placed beside a
 * dialog and is deleted when it is closed.
 */
#include "lumisig/TDFBuLiChk.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace lumisig {

TDFBuLiChk::TDFBuLiChk(QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("DFBuLiChk"));
    setWindowTitle(QStringLiteral("BusyLight Log"));
    // Closing deletes the window, so a pointer kept elsewhere has to be one that turns null, such
    // as QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    PCBuLiChk = new QTabWidget(this);
    PCBuLiChk->setObjectName(QStringLiteral("PCBuLiChk"));
    BuLiMemoResult = new QPlainTextEdit;
    BuLiMemoResult->setObjectName(QStringLiteral("BuLiMemoResult"));
    BuLiMemoResult->setReadOnly(true);
    BuLiMemoResult->setLineWrapMode(QPlainTextEdit::NoWrap);
    PCBuLiChk->addTab(BuLiMemoResult, QStringLiteral("Result"));
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("TSView"));
    PCBuLiChk->setTabVisible(PCBuLiChk->addTab(view, QStringLiteral("View")), false);
    auto* close = new QPushButton(QStringLiteral("Schliessen"), this);
    close->setObjectName(QStringLiteral("ButClose"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PCBuLiChk);
    layout->addLayout(buttons);
    resize(560, 420);
}

void TDFBuLiChk::append(const QString& line) {
    BuLiMemoResult->appendPlainText(line);
}

void TDFBuLiChk::showBeside(const QWidget* dialog) {
    // Shown before it is measured, because the title bar and borders in frameGeometry() are not
    // known earlier.
    show();
    const QRect owner = dialog->frameGeometry();
    QScreen* screen = QGuiApplication::screenAt(owner.center());
    const QRect area = (screen ? screen : dialog->screen())->availableGeometry();
    const QSize size = frameGeometry().size().boundedTo(area.size());
    // The size was cut to the area, so the upper limit is never below the lower one, as std::clamp
    // requires. On an area from 0 to 1919 a 560 wide window stops at 1360.
    const int x = std::clamp(owner.right() + 3, area.left(), area.right() + 1 - size.width());
    const int y = std::clamp(owner.top(), area.top(), area.bottom() + 1 - size.height());
    move(x, y);
}

} // namespace lumisig

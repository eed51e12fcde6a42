/*
 * Builds a separate log window with a read-only text page, a hidden second page and a close
 * button; append() adds lines to the text page.
 */
#include "lumisig/TDFBuLiChk.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace lumisig {

TDFBuLiChk::TDFBuLiChk(QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("DFBuLiChk"));
    setWindowTitle(QStringLiteral("BusyLight Log"));
    // Closing deletes the window, so a pointer kept elsewhere has to be a guarded one such as
    // QPointer, or be dropped at that moment.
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
    // addTab() returns the index setTabVisible() needs; the page exists, only its tab stays out of
    // sight.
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
    // Read-only stops typing, not text added by code.
    BuLiMemoResult->appendPlainText(line);
}

} // namespace lumisig

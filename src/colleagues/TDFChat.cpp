/*
 * A chat window that lists received and own lines and sends what is typed. Typed text passes from
 * EdiSenden through ButSendenClick into the list and then to the ColleagueNetwork, addressed by
 * ColleagueIdentifier; received text enters through AddReceivedLine. Both the network and the
 * identifier have to be set from outside before a message can go out. Closing normally just hides
 * the window, so its lines are still there when it is shown again.
 */
#include "colleagues/TDFChat.h"

#include "colleagues/ColleagueNetwork.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace qvn {

TDFChat::TDFChat(const QString& caption, QWidget* parent)
    : QWidget(parent) {
    setWindowTitle(caption);
    setToolTip(QStringLiteral("Doppelklick An- / Abdocken"));
    setWindowFlag(Qt::Tool);
    AdvSLBChat = new QListWidget(this);
    AdvSLBChat->setObjectName(QStringLiteral("AdvSLBChat"));
    AdvSLBChat->setWordWrap(true);
    AdvSLBChat->setSelectionMode(QAbstractItemView::NoSelection);
    EdiSenden = new QLineEdit(this);
    EdiSenden->setObjectName(QStringLiteral("EdiSenden"));
    ButSenden = new QPushButton(QStringLiteral("Senden"), this);
    ButSenden->setObjectName(QStringLiteral("ButSenden"));
    // The field starts empty and textChanged fires only on a change, so the initial state has to
    // be set here.
    ButSenden->setEnabled(false);
    auto* input = new QHBoxLayout;
    input->addWidget(EdiSenden);
    input->addWidget(ButSenden);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(AdvSLBChat);
    layout->addLayout(input);

    connect(EdiSenden, &QLineEdit::textChanged, this,
            [this](const QString& text) { ButSenden->setEnabled(!text.isEmpty()); });
    // Enter sends as the default button does, and only when it is enabled.
    connect(EdiSenden, &QLineEdit::returnPressed, this, [this] {
        if (ButSenden->isEnabled())
            ButSenden->click();
    });
    connect(ButSenden, &QPushButton::clicked, this, &TDFChat::ButSendenClick);

    PopupMenu = new QMenu(this);
    connect(PopupMenu->addAction(QStringLiteral("Einträge &löschen")), &QAction::triggered, this,
            [this] {
                AdvSLBChat->clear();
                EdiSenden->setFocus();
            });
    PopupMenu->addSeparator();
    connect(PopupMenu->addAction(QStringLiteral("&Schliessen")), &QAction::triggered, this,
            &QWidget::close);
    AdvSLBChat->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(AdvSLBChat, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu->popup(AdvSLBChat->mapToGlobal(pos)); });
}

// Null is allowed: own lines then still appear in the list, but nothing is sent. The network is
// not deleted here.
void TDFChat::setNetwork(ColleagueNetwork* network) {
    m_network = network;
}

// The time shown is when the line is added here, not a time sent along with the message.
void TDFChat::addLine(const QString& text, bool own) {
    const QString when = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    auto* item = new QListWidgetItem(when + QLatin1Char('\n') + text);
    // Received lines on the first side, own lines on the second.
    item->setTextAlignment(own ? Qt::AlignRight : Qt::AlignLeft);
    item->setBackground(own ? QColor(0xdc, 0xf0, 0xff) : QColor(0xf0, 0xf0, 0xf0));
    // The bubbles are light in every style, so their text is dark in every style too.
    item->setForeground(QColor(0x20, 0x20, 0x20));
    item->setData(Qt::UserRole, own);
    AdvSLBChat->addItem(item);
    AdvSLBChat->scrollToBottom();
    EdiSenden->setFocus();
}

void TDFChat::AddReceivedLine(const QString& text) {
    addLine(text, false);
}

void TDFChat::ButSendenClick() {
    const QString text = EdiSenden->text();
    if (text.isEmpty())
        return;
    // The line is listed before the sending is tried. If that fails, the text stays in the field
    // for another try, and each try adds a line.
    addLine(text, true);
    if (m_network && m_network->sendChat(ColleagueIdentifier, text))
        EdiSenden->clear();
}

void TDFChat::closeEvent(QCloseEvent* event) {
    // Tag 1 marks a real close. deleteLater is used because the window is still handling its own
    // event; a direct delete would pull it away underneath.
    if (Tag == 1) {
        event->accept();
        deleteLater();
        return;
    }
    // Covers the menu's "Schliessen" as well, which also arrives here through close().
    event->ignore();
    hide();
    Q_EMIT hiddenByUser();
}

void TDFChat::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Lets the user type at once whenever the window appears.
    EdiSenden->setFocus();
}

// Only reports the wish; docking or undocking is left to whoever is connected to the signal.
void TDFChat::mouseDoubleClickEvent(QMouseEvent*) {
    Q_EMIT dockToggleRequested();
}

} // namespace qvn

/*
 * Builds a tool window that shows the network's diagnostics as text and turns button clicks into
 * calls on that network. The constructor does all the wiring; afterwards lines arrive through the
 * diagnostics signal and addLine(). The network is held by a guarded pointer and may be null from
 * the start or vanish later, so the handlers test it on each click.
 */
#include "colleagues/TDFTethChk.h"

#include "base/Prompter.h"
#include "colleagues/ColleagueNetwork.h"
#include "links/DeviceLink.h"
#include "widgets/Controls.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qvn {

TDFTethChk::TDFTethChk(ColleagueNetwork* network, QWidget* parent)
    : QWidget(parent, Qt::Tool)
    , m_network(network) {
    setObjectName(QStringLiteral("DFTethChk"));
    setWindowTitle(QStringLiteral("Tethering Prüfen"));
    PCTethChk = new QTabWidget(this);
    TethMemoResult = new QPlainTextEdit;
    TethMemoResult->setObjectName(QStringLiteral("TethMemoResult"));
    TethMemoResult->setReadOnly(true);
    PCTethChk->addTab(TethMemoResult, QStringLiteral("Result"));
    PCTethChk->addTab(new QWidget, QStringLiteral("View"));
    // The second page is an empty widget that cannot be selected, so the result page stays in
    // front.
    PCTethChk->setTabEnabled(1, false);

    ButConnect = controls::button(this, "ButConnect", QStringLiteral("Connect"));
    ButDisconnect = controls::button(this, "ButDisconnect", QStringLiteral("Disconnect"));
    ButUnpairAll = controls::button(this, "ButUnpairAll", QStringLiteral("UnpairAll"));
    ButCSBusy = controls::button(this, "ButCSBusy", QStringLiteral("CS_Busy"));
    ButCSFree = controls::button(this, "ButCSFree", QStringLiteral("CS_Free"));
    ButSchliessen = controls::button(this, "ButSchliessen", QStringLiteral("Schliessen"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {ButConnect, ButDisconnect, ButUnpairAll, ButCSBusy, ButCSFree})
        buttons->addWidget(b);
    // The stretch takes up the spare width and keeps the close button at the right edge, apart
    // from the test buttons.
    buttons->addStretch();
    buttons->addWidget(ButSchliessen);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PCTethChk);
    layout->addLayout(buttons);
    resize(640, 420);

    connect(ButConnect, &QPushButton::clicked, this, [this] {
        guarded([this] {
            // Tested inside the handler, not once at construction, because the window can outlive
            // the network; the click then does nothing.
            if (m_network)
                m_network->connectAll();
        });
    });
    connect(ButDisconnect, &QPushButton::clicked, this, [this] {
        if (m_network)
            m_network->disconnectAll();
    });
    connect(ButUnpairAll, &QPushButton::clicked, this, [this] {
        guarded([this] {
            if (m_network)
                m_network->unpairAll();
        });
    });
    connect(ButCSBusy, &QPushButton::clicked, this, [this] {
        if (m_network)
            m_network->SendCallStateToAll(QStringLiteral("CS_BUSY"));
    });
    connect(ButCSFree, &QPushButton::clicked, this, [this] {
        if (m_network)
            m_network->SendCallStateToAll(QStringLiteral("CS_FREE"));
    });
    connect(ButSchliessen, &QPushButton::clicked, this, &QWidget::close);
    // Without a network the window still opens, but no lines arrive.
    if (m_network)
        connect(m_network, &ColleagueNetwork::diagnostics, this, &TDFTethChk::addLine);
}

void TDFTethChk::addLine(const QString& text) {
    // Lines that arrive while the window is hidden are dropped, not kept for the next time it is
    // shown. A window merely covered by others still counts as visible.
    if (isVisible())
        TethMemoResult->appendPlainText(debugTimeStamp() + text);
}

} // namespace qvn

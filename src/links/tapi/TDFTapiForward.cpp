/*
 * Sets, clears and looks up the call forwarding of address 0 from a small tool window. The work
 * sits in three actions, and each button only triggers its action. Setting and clearing go
 * straight to the address, while a query goes through the link, whose ShowForwardList writes the
 * entries into LBForward. A change of the typed number or of the line's address state leads back
 * to updateActions, which decides what can be pressed.
 */
#include "links/tapi/TDFTapiForward.h"

#include "base/Prompter.h"
#include "links/tapi/TFLinkTapi.h"
#include "telephony/line/ThbTapiAddress.h"
#include "telephony/line/ThbTapiLine.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qvn {

namespace {
// enabledChanged passes on later changes only, not the state the action has now, which is why
// updateActions also sets the buttons directly.
QPushButton* actionButton(QWidget* parent, const char* name, QAction* action) {
    auto* button = new QPushButton(action->text(), parent);
    button->setObjectName(QLatin1String(name));
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::enabledChanged, button, &QPushButton::setEnabled);
    return button;
}

QAction* namedAction(QObject* parent, const char* name, const QString& text) {
    auto* action = new QAction(text, parent);
    action->setObjectName(QLatin1String(name));
    return action;
}
} // namespace

TDFTapiForward::TDFTapiForward(TFLinkTapi& link)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint)
    , EdiForward(new QLineEdit(this))
    , LBForward(new QListWidget(this))
    , ActivateAction(namedAction(this, "ActivateAction", QStringLiteral("Aktivieren")))
    , DeactivateAction(namedAction(this, "DeactivateAction", QStringLiteral("Deaktivieren")))
    , GetListAction(namedAction(this, "GetListAction", QStringLiteral("Abfragen")))
    , m_link(link) {
    setObjectName(QStringLiteral("DFTapiForward"));
    setWindowTitle(QStringLiteral("Rufumleitung"));
    setAttribute(Qt::WA_DeleteOnClose);
    EdiForward->setObjectName(QStringLiteral("EdiForward"));
    LBForward->setObjectName(QStringLiteral("LBForward"));
    ButActivate = actionButton(this, "ButActivate", ActivateAction);
    ButDeactivate = actionButton(this, "ButDeactivate", DeactivateAction);
    ButGetList = actionButton(this, "ButGetList", GetListAction);

    auto* layout = new QVBoxLayout(this);
    auto* number = new QHBoxLayout;
    number->addWidget(new QLabel(QStringLiteral("Rufnummer:"), this));
    number->addWidget(EdiForward);
    layout->addLayout(number);
    layout->addWidget(new QLabel(QStringLiteral("Liste Rufumleitung(en)"), this));
    layout->addWidget(LBForward, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {ButActivate, ButDeactivate, ButGetList})
        buttons->addWidget(button);
    layout->addLayout(buttons);

    // Looks the address up anew at each trigger instead of keeping a pointer. The handlers take a
    // copy of this lambda, because the local one ends with the constructor.
    const auto address0 = [this] {
        return m_link.hbTapiLine1->address(0);
    };
    connect(ActivateAction, &QAction::triggered, this,
            [this, address0] { guarded([&] { address0()->forwardTo(EdiForward->text()); }); });
    connect(DeactivateAction, &QAction::triggered, this, [this, address0] {
        // Emptied before the call, so that no old entries stay on view even when changeForwardList
        // fails.
        LBForward->clear();
        guarded([&] { address0()->changeForwardList(); });
    });
    connect(GetListAction, &QAction::triggered, this, [this] {
        LBForward->clear();
        m_link.ShowForwardList(0);
    });
    // Esc closes the dialog.
    auto* closeAction = new QAction(this);
    closeAction->setObjectName(QStringLiteral("ButClose"));
    closeAction->setShortcut(QKeySequence::Cancel);
    connect(closeAction, &QAction::triggered, this, &QWidget::close);
    addAction(closeAction);
    connect(EdiForward, &QLineEdit::textChanged, this, &TDFTapiForward::updateActions);
    connect(m_link.hbTapiLine1, &ThbTapiLine::addressState, this, &TDFTapiForward::updateActions);
    // Comes last because it needs the three buttons and m_link, and it gives them their first
    // state.
    updateActions();
}

// A missing address 0 counts as no forwarding.
bool TDFTapiForward::hasForwarding() const {
    ThbTapiAddress* address = m_link.hbTapiLine1->address(0);
    return address && !address->forwardList().isEmpty();
}

// At most one button becomes the default. With "12" typed and no forwarding, only ButActivate is
// enabled and default; with an empty edit and one entry, ButDeactivate and ButGetList are enabled
// and ButDeactivate is the default.
void TDFTapiForward::updateActions() {
    const bool number = !EdiForward->text().isEmpty();
    const bool forwarding = hasForwarding();
    ActivateAction->setEnabled(number);
    DeactivateAction->setEnabled(forwarding);
    GetListAction->setEnabled(forwarding);
    ButActivate->setEnabled(number);
    ButDeactivate->setEnabled(forwarding);
    ButGetList->setEnabled(forwarding);
    ButActivate->setDefault(number);
    ButDeactivate->setDefault(!number && forwarding);
}

void TDFTapiForward::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    LBForward->clear();
    // Relies on the enabling set by the last updateActions. Without forwarding no query runs and
    // the list stays empty.
    if (GetListAction->isEnabled())
        GetListAction->trigger();
}

// The dialog disappears when the user turns to another window.
void TDFTapiForward::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A window already hidden is not closed again. With WA_DeleteOnClose set, closing also ends
    // the object, so nothing may rely on it afterwards.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        close();
}

} // namespace qvn

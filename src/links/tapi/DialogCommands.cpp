/*
 * Builds push buttons for the dialogs and pairs each with an action, so that clicks and enabling
 * pass between the two.
 */
#include "links/tapi/DialogCommands.h"

#include <QAction>
#include <QPushButton>

namespace qvn {

QPushButton* commandButton(QWidget* parent, const char* name, const QString& text, bool enabled) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    button->setEnabled(enabled);
    return button;
}

// The current enabling is copied first because enabledChanged reports later changes only. The
// action is the button's child and is freed with it.
QAction* bindAction(QPushButton* button, const char* name) {
    auto* action = new QAction(button->text(), button);
    action->setObjectName(QLatin1String(name));
    action->setEnabled(button->isEnabled());
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::enabledChanged, button, &QPushButton::setEnabled);
    return action;
}

} // namespace qvn

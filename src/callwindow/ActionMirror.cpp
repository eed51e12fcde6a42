/*
 * Makes one action a live copy of another and passes its triggers on to it. setTarget drops the
 * connections to the old target, connects the new one and copies its state at once; later changes
 * arrive through its signals.
 */
#include "callwindow/ActionMirror.h"

namespace qvn {

ActionMirror::ActionMirror(const QString& objectName, const QString& caption, QObject* parent)
    : QAction(caption, parent) {
    setObjectName(objectName);
    setEnabled(false);
    connect(this, &QAction::triggered, this, [this] {
        if (m_target)
            m_target->trigger();
    });
}

void ActionMirror::setTarget(QAction* target) {
    // Disconnecting an empty connection does nothing, so the first call needs no check.
    disconnect(m_changed);
    disconnect(m_destroyed);
    m_target = target;
    if (target) {
        m_changed = connect(target, &QAction::changed, this, &ActionMirror::copyFromTarget);
        // A freed link takes its actions along: the item falls back to disabled.
        m_destroyed = connect(target, &QObject::destroyed, this, &ActionMirror::copyFromTarget);
    }
    copyFromTarget();
}

void ActionMirror::copyFromTarget() {
    // When destroyed is emitted the QPointer is already cleared, so a dying target is not read
    // here.
    if (!m_target) {
        setEnabled(false);
        return;
    }
    setText(m_target->text());
    setToolTip(m_target->toolTip());
    setStatusTip(m_target->statusTip());
    setIcon(m_target->icon());
    setEnabled(m_target->isEnabled());
}

} // namespace qvn

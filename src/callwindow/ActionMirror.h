#pragma once

#include <QAction>
#include <QPointer>

namespace qvn {

// A menu item that stands for another action: it shows that action's caption, hint, image and
// enabling and runs it when chosen. Without a target it keeps its own caption and is disabled.
class ActionMirror : public QAction {
    Q_OBJECT
public:
    ActionMirror(const QString& objectName, const QString& caption, QObject* parent);

    void setTarget(QAction* target);
    QAction* target() const { return m_target; }

private:
    void copyFromTarget();

    QPointer<QAction> m_target;
    QMetaObject::Connection m_changed;
    QMetaObject::Connection m_destroyed;
};

} // namespace qvn

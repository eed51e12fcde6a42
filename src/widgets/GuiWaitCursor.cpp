/*
 * Pushes and pops Qt's stack of override cursors, so each begin() needs its own end(); without a
 * QGuiApplication both do nothing.
 */
#include "widgets/GuiWaitCursor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace qvn {

namespace {
bool hasGui() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance());
}
} // namespace

void GuiWaitCursor::begin() {
    if (hasGui())
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void GuiWaitCursor::end() {
    if (hasGui())
        QGuiApplication::restoreOverrideCursor();
}

} // namespace qvn

#pragma once

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace qvn {

// Shows the wait cursor for the lifetime of the object (only where there is a GUI).
class WaitCursor {
public:
    WaitCursor() {
        if (hasGui())
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor() {
        if (hasGui())
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    static bool hasGui() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()); }
};

} // namespace qvn

#include "callwindow/TCallWindowForm.h"

#include "core/AppIcon.h"

#include <QCloseEvent>

namespace qvn {

TCallWindowForm::TCallWindowForm(QWidget* parent)
    : QMainWindow(parent) {
    setObjectName(QStringLiteral("CallWindowForm"));
    setWindowTitle(QStringLiteral("Quorvin"));
    setWindowIcon(appIcon());
    resize(720, 520);
}

void TCallWindowForm::bringToFront() {
    showNormal();
    raise();
    activateWindow();
}

void TCallWindowForm::closeEvent(QCloseEvent* event) {
    if (Tag == 1) {
        event->accept();
        return;
    }
    hide();
    event->ignore();
}

} // namespace qvn

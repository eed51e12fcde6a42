/*
 * Shows an error in a parentless, non-modal box that deletes itself when closed, so showError
 * returns at once.
 */
#include "lumisig/ErrorBox.h"

#include <QMessageBox>

namespace lumisig {

void showError(const QString& text) {
    auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Fehler"), text);
    box->setObjectName(QStringLiteral("LumisigError"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

} // namespace lumisig

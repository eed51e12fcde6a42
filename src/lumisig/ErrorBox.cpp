#include "lumisig/ErrorBox.h"

#include <QMessageBox>

namespace lumisig {

namespace {
void showBox(QMessageBox::Icon icon, const QString& caption, const QString& text) {
    auto* box = new QMessageBox(icon, caption, text);
    box->setObjectName(QStringLiteral("LumisigError"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}
} // namespace

void showError(const QString& text) {
    showBox(QMessageBox::Critical, QStringLiteral("Fehler"), text);
}

void showWarning(const QString& text) {
    showBox(QMessageBox::Warning, QStringLiteral("Warnung"), text);
}

} // namespace lumisig

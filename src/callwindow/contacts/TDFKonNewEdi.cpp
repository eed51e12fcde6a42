/*
 * Asks a two-button question about a phone number and hands the answer back as a Choice; a button
 * ends the dialog with its own enum value as the result code.
 */
#include "callwindow/contacts/TDFKonNewEdi.h"

#include "widgets/Controls.h"
#include "widgets/DialogPlacement.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace qvn {

TDFKonNewEdi::TDFKonNewEdi(const QString& number, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("DFKonNewEdi"));
    setWindowTitle(QStringLiteral("Bearbeiten [") + number + u']');
    auto* layout = new QVBoxLayout(this);
    QPushButton* create =
        controls::button(this, "ButNeuerKontakt", QStringLiteral("&Neuen Kontakt erstellen"));
    QPushButton* add =
        controls::button(this, "ButZuKontakt", QStringLiteral("&Zu Kontakt hinzufügen"));
    layout->addWidget(create);
    layout->addWidget(add);
    connect(create, &QPushButton::clicked, this, [this] { done(NewContact); });
    connect(add, &QPushButton::clicked, this, [this] { done(AddToContact); });
}

int TDFKonNewEdi::ask(const QString& number, QWidget* parent) {
    TDFKonNewEdi dialog(number, parent ? parent : dialogOwnerWindow());
    centreOnScreen(&dialog, dialog.parentWidget());
    const int result = dialog.exec();
    // Escape and the close box end the dialog with 0, which is Cancelled; any other value that
    // names no button is turned into Cancelled too.
    return result == NewContact || result == AddToContact ? result : Cancelled;
}

} // namespace qvn

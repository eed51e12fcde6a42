/*
 * Passes a call on in one of two ways, chosen by the check box. Unticked, ActVerbinden transfers
 * c1 blind to the typed number. Ticked, ActRufen first dials a consultation call c2, and
 * ActVerbinden stays off until a line event shows c2 connected. Refusals from the line go through
 * runRefusable, which shows them and closes the dialog.
 */
#include "links/tapi/TDFTapiTransfer.h"

#include "base/Prompter.h"
#include "links/TypedNumber.h"
#include "links/tapi/DialogCommands.h"
#include "links/tapi/TFLinkTapi.h"
#include "telephony/line/ThbTapiCall.h"
#include "telephony/line/ThbTapiLine.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace qvn {

// ButComplete starts enabled and ButRufen disabled, which matches the unticked check box.
TDFTapiTransfer::TDFTapiTransfer(TFLinkTapi& link, ThbTapiCall* call)
    : QDialog(nullptr)
    , EdiTransfer(new QLineEdit(this))
    , CBVoranmeldung(new QCheckBox(QStringLiteral("mit Voranmeldung"), this))
    , ButRufen(commandButton(this, "ButRufen", QStringLiteral("Rufen"), false))
    , ButTrennen(commandButton(this, "ButTrennen", QStringLiteral("Trennen"), false))
    , ButComplete(commandButton(this, "ButComplete", QStringLiteral("Verbinden"), true))
    , ActRufen(bindAction(ButRufen, "ActRufen"))
    , ActVerbinden(bindAction(ButComplete, "ActVerbinden"))
    , c1(call) {
    setObjectName(QStringLiteral("DFTapiTransfer"));
    setWindowTitle(QStringLiteral("Verbinden mit ..."));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    EdiTransfer->setObjectName(QStringLiteral("EdiTransfer"));
    CBVoranmeldung->setObjectName(QStringLiteral("CBVoranmeldung"));

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Rufnummer:"), EdiTransfer);
    form->addRow(CBVoranmeldung);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {ButRufen, ButTrennen, ButComplete})
        buttons->addWidget(button);
    form->addRow(buttons);

    connect(CBVoranmeldung, &QCheckBox::clicked, this, &TDFTapiTransfer::CBVoranmeldungClick);
    connect(EdiTransfer, &QLineEdit::textChanged, this, &TDFTapiTransfer::EdiTransferChange);
    connect(ActRufen, &QAction::triggered, this, &TDFTapiTransfer::ActRufenExecute);
    connect(ActVerbinden, &QAction::triggered, this, &TDFTapiTransfer::ActVerbindenExecute);
    connect(ButTrennen, &QPushButton::clicked, this, &TDFTapiTransfer::ButTrennenClick);
    // The consultation call's progress comes as line events.
    connect(link.hbTapiLine1, &ThbTapiLine::callState, this, &TDFTapiTransfer::ActRufenUpdate);
}

// Ticking takes ActVerbinden away until ActRufenUpdate gives it back; unticking allows the blind
// transfer at once.
void TDFTapiTransfer::CBVoranmeldungClick(bool checked) {
    ActRufen->setEnabled(checked);
    ActVerbinden->setEnabled(!checked);
    EdiTransferChange();
}

// With "12" typed the default is ButRufen when the box is ticked and ButComplete when it is not.
// With an empty edit neither is.
void TDFTapiTransfer::EdiTransferChange() {
    const bool text = !EdiTransfer->text().isEmpty();
    const bool announced = CBVoranmeldung->isChecked();
    ButRufen->setDefault(text && announced);
    ButComplete->setDefault(text && !announced);
}

void TDFTapiTransfer::ActRufenExecute() {
    runRefusable(*this, [this] {
        const QString dial = typedDialForm(EdiTransfer->text());
        if (!c1 || dial.isEmpty())
            return;
        // c1 has to set up the consultation before anything can be dialed, as the call to dial on
        // is the one setupTransfer returns.
        c2 = c1->setupTransfer();
        c2->dial(dial);
        c2->setNote(QStringLiteral("Action"), QStringLiteral("Transfer"));
    });
}

void TDFTapiTransfer::ActRufenUpdate() {
    // callState reports on other calls of the line too, so events are ignored until this dialog
    // has an active c2 of its own.
    if (!CBVoranmeldung->isChecked() || !c2 || !c2->active())
        return;
    ButTrennen->setEnabled(true);
    if (c2->isConnected()) {
        ActVerbinden->setEnabled(true);
        ButComplete->setDefault(true);
    } else {
        ButTrennen->setDefault(true);
    }
}

// Ticked, the typed number no longer matters and c1 is joined to the consultation. Unticked, c1
// goes to the dial form of the number, and an empty one transfers nothing. The false passed here
// is the plain transfer; the conference dialog passes true.
void TDFTapiTransfer::ActVerbindenExecute() {
    runRefusable(*this, [this] {
        if (c1 && CBVoranmeldung->isChecked())
            c1->completeTransfer(false);
        else if (const QString dial = typedDialForm(EdiTransfer->text()); c1 && !dial.isEmpty())
            c1->blindTransfer(dial);
    });
    close();
}

void TDFTapiTransfer::ButTrennenClick() {
    runRefusable(*this, [this] {
        // c2 is null when nothing was dialed or its object is already deleted; the dialog then
        // just closes.
        if (c2)
            c2->drop();
    });
    close();
}

} // namespace qvn

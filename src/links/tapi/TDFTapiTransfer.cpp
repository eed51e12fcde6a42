#include "links/tapi/TDFTapiTransfer.h"

#include "core/Prompter.h"
#include "links/line/ThbTapiCall.h"
#include "links/line/ThbTapiLine.h"
#include "links/tapi/TFLinkTapi.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace qvn {

namespace {
QPushButton* commandButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

// The button runs the action and follows its enabling.
QAction* bind(QPushButton* button, const char* name) {
    auto* action = new QAction(button->text(), button);
    action->setObjectName(QLatin1String(name));
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::enabledChanged, button, &QPushButton::setEnabled);
    return action;
}
} // namespace

TDFTapiTransfer::TDFTapiTransfer(TFLinkTapi& link, ThbTapiCall* call)
    : QDialog(&link)
    , EdiTransfer(new QLineEdit(this))
    , CBVoranmeldung(new QCheckBox(QStringLiteral("mit Voranmeldung"), this))
    , ButRufen(commandButton(this, "ButRufen", QStringLiteral("Rufen")))
    , ButTrennen(commandButton(this, "ButTrennen", QStringLiteral("Trennen")))
    , ButComplete(commandButton(this, "ButComplete", QStringLiteral("Verbinden")))
    , ActRufen(bind(ButRufen, "ActRufen"))
    , ActVerbinden(bind(ButComplete, "ActVerbinden"))
    , c1(call) {
    setObjectName(QStringLiteral("DFTapiTransfer"));
    setWindowTitle(QStringLiteral("Verbinden mit ..."));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    EdiTransfer->setObjectName(QStringLiteral("EdiTransfer"));
    CBVoranmeldung->setObjectName(QStringLiteral("CBVoranmeldung"));
    ActRufen->setEnabled(false);
    ButRufen->setEnabled(false);
    ButTrennen->setEnabled(false);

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

template <class F> void TDFTapiTransfer::refusable(F&& command) {
    try {
        command();
    } catch (const EhbTapiError& refusal) {
        error(refusal.message());
        close();
    } catch (const std::exception& e) {
        showException(e);
    }
}

void TDFTapiTransfer::CBVoranmeldungClick(bool checked) {
    ActRufen->setEnabled(checked);
    ActVerbinden->setEnabled(!checked);
    EdiTransferChange();
}

void TDFTapiTransfer::EdiTransferChange() {
    const bool text = !EdiTransfer->text().isEmpty();
    const bool announced = CBVoranmeldung->isChecked();
    ButRufen->setDefault(text && announced);
    ButComplete->setDefault(text && !announced);
}

void TDFTapiTransfer::ActRufenExecute() {
    refusable([this] {
        if (!c1)
            return;
        c2 = c1->setupTransfer();
        c2->dial(EdiTransfer->text());
        c2->setNote(QStringLiteral("Action"), QStringLiteral("Transfer"));
    });
}

void TDFTapiTransfer::ActRufenUpdate() {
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

void TDFTapiTransfer::ActVerbindenExecute() {
    refusable([this] {
        if (c1 && CBVoranmeldung->isChecked())
            c1->completeTransfer(false);
        else if (c1)
            c1->blindTransfer(EdiTransfer->text());
    });
    close();
}

void TDFTapiTransfer::ButTrennenClick() {
    refusable([this] {
        if (c2)
            c2->drop();
    });
    close();
}

} // namespace qvn

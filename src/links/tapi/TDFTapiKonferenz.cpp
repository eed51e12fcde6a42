/*
 * Guides the user from a running call to a conference: dial a second party, watch its state, then
 * join or hang up. ActRufenExecute starts the second call and waits until the link's call list
 * shows it. From then on the line's callState events drive ActRufenUpdate, which reads the
 * selected row of that list and not c2. Both calls are held as QPointer, so they turn null when a
 * call object is deleted and are tested before use. Closing is the common way out, and m_joined
 * tells closeEvent whether c1 still has to be taken back.
 */
#include "links/tapi/TDFTapiKonferenz.h"

#include "base/Prompter.h"
#include "links/BoundedWait.h"
#include "links/TypedNumber.h"
#include "links/tapi/DialogCommands.h"
#include "links/tapi/TFLinkTapi.h"
#include "telephony/line/ThbTapiCall.h"
#include "telephony/line/ThbTapiLine.h"

#include <QAction>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

namespace qvn {

// The buttons are made before the actions, since bindAction needs an existing button.
TDFTapiKonferenz::TDFTapiKonferenz(TFLinkTapi& link, const QString& mode, ThbTapiCall* call)
    : QDialog(nullptr)
    , EdiTransfer(new QLineEdit(this))
    , ButRufen(commandButton(this, "ButRufen", QStringLiteral("Rufen"), false))
    , ButTrennen(commandButton(this, "ButTrennen", QStringLiteral("Trennen"), false))
    , ButComplete(commandButton(this, "ButComplete", QStringLiteral("Konferenz"), false))
    , ActRufen(bindAction(ButRufen, "ActRufen"))
    , ActKonferenz(bindAction(ButComplete, "ActKonferenz"))
    , StatusBar1(new QStatusBar(this))
    , m_link(link)
    , m_mode(mode)
    , c1(call) {
    setObjectName(QStringLiteral("DFTapiKonferenz"));
    setWindowTitle(QStringLiteral("Konferenz einleiten mit ..."));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    EdiTransfer->setObjectName(QStringLiteral("EdiTransfer"));
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Rufnummer:"), EdiTransfer);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {ButRufen, ButTrennen, ButComplete})
        buttons->addWidget(button);
    form->addRow(buttons);
    form->addRow(StatusBar1);

    connect(EdiTransfer, &QLineEdit::textChanged, this, [this](const QString& text) {
        ActRufen->setEnabled(!text.isEmpty());
        ButRufen->setDefault(!text.isEmpty());
    });
    connect(ActRufen, &QAction::triggered, this, &TDFTapiKonferenz::ActRufenExecute);
    connect(ActKonferenz, &QAction::triggered, this, [this] {
        runRefusable(*this, [this] {
            if (c1)
                c1->completeTransfer(true);
            // Reached only when completeTransfer did not throw. After a refusal it stays false, so
            // closeEvent takes c1 back from hold.
            m_joined = true;
        });
        close();
    });
    connect(ButTrennen, &QPushButton::clicked, this, [this] {
        runRefusable(*this, [this] {
            // Only a connected or offering second call is dropped here; the dialog closes in
            // either case.
            if (c2 && ((c2->active() && c2->isConnected()) || c2->isOffering()))
                c2->drop();
        });
        close();
    });
    connect(link.hbTapiLine1, &ThbTapiLine::callState, this, &TDFTapiKonferenz::ActRufenUpdate);
}

// Does nothing without c1 or when the typed text yields no number to dial.
void TDFTapiKonferenz::ActRufenExecute() {
    runRefusable(*this, [this] {
        const QString dial = typedDialForm(EdiTransfer->text());
        if (!c1 || dial.isEmpty())
            return;
        if (m_mode == QLatin1String("Transfer")) {
            // setupTransfer hands over the new call, so c2 is known at once, before the wait looks
            // for it in the list.
            c2 = c1->setupTransfer();
            c2->dial(dial);
            waitForSecondCall();
            return;
        }
        // A call already on hold is not held again. DialNumber returns just a LinkResult, so c2
        // has to be found through the call list.
        if (!c1->isHeld())
            c1->hold();
        m_link.DialNumber(dial);
        waitForSecondCall();
    });
    ActRufenUpdate();
}

// The second call is the newest row of the call list once it differs from c1.
void TDFTapiKonferenz::waitForSecondCall() {
    QPointer<TDFTapiKonferenz> self(this);
    // Ends early with true when the dialog or c1 is gone, so found alone does not prove that there
    // is a second call.
    const bool found = waitUntil(SecondCallWaitMs, [this, self] {
        if (!self || !c1)
            return true;
        // Also moves the selection to the newest row, which is what ActRufenUpdate later reads
        // through SelectedCall.
        ThbTapiCall* newest = m_link.SelectNewestCall();
        if (!newest || newest->handle() == c1->handle())
            return false;
        c2 = newest;
        return true;
    });
    // self is tested first, because c2 is a member and must not be read once the dialog is
    // deleted.
    if (self && found && c2)
        c2->setNote(QStringLiteral("Action"), QStringLiteral("Conference"));
}

// Joining is possible only while the selected call is another one than c1, active and connected.
// If c1 itself is selected, both buttons are off; with no selection only ButTrennen is on. An
// inactive other call matches no branch and leaves the buttons as they were.
void TDFTapiKonferenz::ActRufenUpdate() {
    ThbTapiCall* second = m_link.SelectedCall();
    const auto state = [this](const char* text, bool konferenz, bool trennen) {
        StatusBar1->showMessage(QLatin1String(text));
        ActKonferenz->setEnabled(konferenz);
        ButTrennen->setEnabled(trennen);
    };
    if (second && c1 && second->handle() == c1->handle()) {
        state("c2 != NULL && c2->Handle == c1->Handle", false, false);
        ButRufen->setDefault(true);
    } else if (!second) {
        state("c2 = NULL", false, true);
        ButRufen->setDefault(true);
    } else if (second->active() && !second->isConnected()) {
        state("c2 != NULL && c2->Active && !c2->IsConnected()", false, true);
        ButTrennen->setDefault(true);
    } else if (second->active() && second->isConnected()) {
        state("c2 != NULL && c2->Active && c2->IsConnected()", true, true);
        ButComplete->setDefault(true);
    }
}

void TDFTapiKonferenz::closeEvent(QCloseEvent* event) {
    // A joined call still looks held until the line reports the conference.
    if (c1 && c1->isHeld() && !m_joined)
        guarded([this] { c1->unhold(); });
    // Runs after the unhold, whose errors are caught by guarded, so the dialog still closes.
    QDialog::closeEvent(event);
}

} // namespace qvn

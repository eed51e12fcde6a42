// The call list page in the call window: typing filter, groups, and the list's commands.
#include "base/Prompter.h"
#include "callwindow/CallWindowSettings.h"
#include "callwindow/MailtoUrl.h"
#include "callwindow/TCallWindowForm.h"
#include "callwindow/calllist/CallListPage.h"
#include "callwindow/notes/TDFNotizen.h"
#include "data/TDMDbIsam.h"
#include "links/DeviceLinks.h"

#include <QLayout>
#include <QLineEdit>

namespace qvn {

// Run this before buildContactEntries, which connects the list's contact and speed-dial requests
// only when CallList is already set. Without a data module no page is made.
void TCallWindowForm::buildCallList() {
    if (!m_dataModule)
        return;
    CallList = new CallListPage(*m_dataModule, TSAnrufliste);
    TSAnrufliste->layout()->addWidget(CallList);
    // The dial field also serves as the list's filter, so the number that editBeforeCall puts
    // there filters the list as well.
    connect(EdiNumberToDial, &QLineEdit::textChanged, CallList, &CallListPage::setTypingFilter);
    connect(this, &TCallWindowForm::firstGroupDue, CallList, &CallListPage::expandFirstGroup);
    connect(CallList, &CallListPage::dialRequested, this,
            [this](const QString& number) { m_links.dial(number); });
    connect(CallList, &CallListPage::editBeforeCallRequested, this,
            &TCallWindowForm::editBeforeCall);
    connect(CallList, &CallListPage::mailRequested, this, &TCallWindowForm::mailCallBack);
    connect(CallList, &CallListPage::noteRequested, this, &TCallWindowForm::editCallNote);
}

// The number goes to the dial field, and Enter dials it after editing.
void TCallWindowForm::editBeforeCall(const QString& number) {
    SetEnterAction(EnterDial);
    EdiNumberToDial->setText(number);
    EdiNumberToDial->setFocus();
    // Puts the cursor behind the last digit without selecting, so typing adds to the number
    // instead of replacing it.
    EdiNumberToDial->end(false);
}

// Uses CallList without a check, since the request that leads here comes from that page.
void TCallWindowForm::mailCallBack() {
    const CallListRow row = CallList->focusedRow();
    if (!row.valid)
        return;
    guarded([this, &row] {
        const QString text = m_settings.callBackMailText();
        // Splitting an empty text would give a list with one empty line, so that case gets an
        // empty list instead.
        const QStringList lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
        MailtoUrl::open(
            MailtoUrl::callBack({row.ZeitpunktWert, row.CallerID, row.Name, row.CalledID}, lines));
    });
}

void TCallWindowForm::editCallNote() {
    const CallListRow row = CallList->focusedRow();
    // Without a valid focused row the command ends silently and no note opens.
    if (row.valid)
        TDFNotizen::edit(m_dataModule, {row.ZeitpunktWert, row.CallID, row.Handle}, this);
}

} // namespace qvn

// The call list page in the call window: typing filter, groups, and the list's commands.
#include "base/Prompter.h"
#include "callwindow/CallWindowSettings.h"
#include "callwindow/CallWindowUi.h"
#include "callwindow/MailtoUrl.h"
#include "callwindow/TCallWindowForm.h"
#include "callwindow/calllist/CallListPage.h"
#include "callwindow/notes/TDFNotizen.h"
#include "data/TDMDbIsam.h"
#include "links/DeviceLinks.h"

#include <QLayout>
#include <QLineEdit>

namespace qvn {

// Must run before buildContactEntries, which connects the list's contact and speed-dial requests
// only if the list exists by then. Without a data module no list is made, so other code has to
// check m_ui->CallList for null.
void TCallWindowForm::buildCallList() {
    if (!m_dataModule)
        return;
    m_ui->CallList = new CallListPage(*m_dataModule, m_ui->TSAnrufliste);
    m_ui->TSAnrufliste->layout()->addWidget(m_ui->CallList);
    connect(m_ui->EdiNumberToDial, &QLineEdit::textChanged, m_ui->CallList,
            &CallListPage::setTypingFilter);
    connect(this, &TCallWindowForm::firstGroupDue, m_ui->CallList, &CallListPage::expandFirstGroup);
    connect(m_ui->CallList, &CallListPage::dialRequested, this,
            [this](const QString& number) { m_links.dial(number); });
    connect(m_ui->CallList, &CallListPage::editBeforeCallRequested, this,
            &TCallWindowForm::editBeforeCall);
    connect(m_ui->CallList, &CallListPage::mailRequested, this, &TCallWindowForm::mailCallBack);
    connect(m_ui->CallList, &CallListPage::noteRequested, this, &TCallWindowForm::editCallNote);
}

// The number goes to the dial field, and Enter dials it after editing.
void TCallWindowForm::editBeforeCall(const QString& number) {
    // Overrides the Enter action chosen in the settings until SetEnterAction(-1) brings that
    // choice back.
    SetEnterAction(EnterDial);
    // Setting the text also emits textChanged, so the call list is filtered by this number at
    // once.
    m_ui->EdiNumberToDial->setText(number);
    m_ui->EdiNumberToDial->setFocus();
    // Puts the cursor behind the last digit without selecting anything, so typing adds to the
    // number instead of replacing it.
    m_ui->EdiNumberToDial->end(false);
}

void TCallWindowForm::mailCallBack() {
    const CallListRow row = m_ui->CallList->focusedRow();
    if (!row.valid)
        return;
    guarded([this, &row] {
        const QString text = m_settings.callBackMailText();
        // Splitting an empty text would yield one empty line; an unset mail text must yield no
        // lines.
        const QStringList lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
        MailtoUrl::open(
            MailtoUrl::callBack({row.ZeitpunktWert, row.CallerID, row.Name, row.CalledID}, lines));
    });
}

void TCallWindowForm::editCallNote() {
    const CallListRow row = m_ui->CallList->focusedRow();
    // A row that is not valid, as when no call is focused, opens no editor.
    if (row.valid)
        TDFNotizen::edit(m_dataModule, {row.ZeitpunktWert, row.CallID, row.Handle}, this);
}

} // namespace qvn

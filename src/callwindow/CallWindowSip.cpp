// The softphone's controls in the call window: its line buttons and online/offline.
#include "callwindow/TCallWindowForm.h"
#include "core/Prompter.h"
#include "core/mainform/TMainForm.h"
#include "links/sip/TFLinkSip.h"

#include <QAbstractButton>
#include <QRegularExpression>

namespace qvn {

namespace {
TFLinkSip* sipLink(const TMainForm& mainForm) {
    return qobject_cast<TFLinkSip*>(mainForm.FLinkSip);
}

QList<QAbstractButton*> lineButtons(const QWidget* root) {
    return root->findChildren<QAbstractButton*>(
        QRegularExpression(QStringLiteral("^SBtnLine[1-6]$")));
}

void tellInformation(const QString& text) {
    prompter().message(QStringLiteral("Information"), text);
}
} // namespace

void TCallWindowForm::goOnlineSip() {
    TFLinkSip* sip = sipLink(m_mainForm);
    if (sip->clientActive())
        tellInformation(QStringLiteral("Device ist aktiv."));
    else
        sip->ActivateDevice();
}

void TCallWindowForm::goOfflineSip() {
    TFLinkSip* sip = sipLink(m_mainForm);
    if (sip->clientActive() || sip->registered())
        sip->DeactivateDevice();
    else
        tellInformation(QStringLiteral("Device ist bereits deaktiviert."));
}

void TCallWindowForm::connectLineButtons(const QWidget* view) {
    for (QAbstractButton* line : lineButtons(view))
        connect(line, &QAbstractButton::clicked, this, [this, line] { lineButtonClicked(line); });
}

void TCallWindowForm::lineButtonClicked(QAbstractButton* button) {
    TFLinkSip* sip = sipLink(m_mainForm);
    if (sip && m_currentDevice == u"SIP")
        guarded([sip, button] { sip->SBtnLineClick(button); });
}

// Three line buttons share the page's width in each row.
void TCallWindowForm::layoutLineButtons() {
    const int each = PanSoftphone->width() / 3 - 1;
    for (QAbstractButton* button : lineButtons(TSSipLines))
        button->setFixedWidth(each);
}

} // namespace qvn

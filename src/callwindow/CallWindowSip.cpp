// The softphone's line buttons in the call window.
#include "base/Prompter.h"
#include "callwindow/CallWindowUi.h"
#include "callwindow/TCallWindowForm.h"
#include "links/DeviceLinks.h"
#include "links/sip/TFLinkSip.h"

#include <QAbstractButton>
#include <QRegularExpression>

namespace qvn {

namespace {
// findChildren() searches the whole widget tree below root, so the buttons may sit in nested
// layouts. The anchored pattern takes SBtnLine1 to SBtnLine6 but not, say, SBtnLine10.
QList<QAbstractButton*> lineButtons(const QWidget* root) {
    return root->findChildren<QAbstractButton*>(
        QRegularExpression(QStringLiteral("^SBtnLine[1-6]$")));
}
} // namespace

// Binds the buttons that exist in view now; a second call for the same view would deliver each
// click twice.
void TCallWindowForm::connectLineButtons(const QWidget* view) {
    for (QAbstractButton* line : lineButtons(view))
        connect(line, &QAbstractButton::clicked, this, [this, line] { lineButtonClicked(line); });
}

void TCallWindowForm::lineButtonClicked(QAbstractButton* button) {
    TFLinkSip* sip = m_links.sip();
    // A click counts only while the window's controls are bound to the SIP link; with another
    // current device it is ignored.
    if (sip && m_currentDevice == u"SIP")
        guarded([sip, button] { sip->SBtnLineClick(button); });
}

} // namespace qvn

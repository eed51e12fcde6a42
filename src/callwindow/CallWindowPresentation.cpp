// What the call window does when a link reports an incoming call and the end of a call.
#include "callwindow/CallWindowUi.h"
#include "callwindow/TCallWindowForm.h"
#include "callwindow/contact/ContactPanel.h"
#include "links/DeviceLink.h"
#include "widgets/DialogPlacement.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

namespace qvn {

void TCallWindowForm::connectPresentation(DeviceLink* link) {
    connect(link, &DeviceLink::incomingCallBegan, this,
            [this, link](const QString& name, const QString& number) {
                presentIncomingCall(link, name, number);
            });
    connect(link, &DeviceLink::callerNumberKnown, this, &TCallWindowForm::SearchAndViewKontakt);
    connect(link, &DeviceLink::callEnded, this,
            [this, link](bool incoming) { presentCallEnd(link, incoming); });
}

void TCallWindowForm::presentIncomingCall(const DeviceLink* link, const QString& name,
                                          const QString& number) {
    const bool sip = link->kind() == LinkKind::Sip;
    if (!(sip ? m_ui->SBSecondDevice : m_ui->SBFirstDevice)->isChecked())
        SwitchDeviceControls(linkKindName(link->kind()));
    if (!m_ui->PanKontaktView->settings().showCallMessageWindow)
        return;
    // Wayland has no staying on top: there the window asks the compositor to activate it, which
    // the compositor may grant or turn into a request for attention.
    if (isVisible() && !isMinimized() &&
        QGuiApplication::platformName() != QLatin1String("wayland")) {
        // Once given, the window keeps staying on top for the rest of the run.
        if (!(windowFlags() & Qt::WindowStaysOnTopHint)) {
            setWindowFlag(Qt::WindowStaysOnTopHint, true);
            show();
        }
    } else {
        bringToFront();
    }
    // a box that was open before the call stays above the window (and can be answered), and
    // so does every window opened while it stays on top
    keepProgramWindowsAbove(this);
    if (!sip)
        m_ui->PanKontaktView->showUnknownCaller(name, number);
    m_ui->ActSoftphone->trigger();
}

void TCallWindowForm::SearchAndViewKontakt(const QString& number) {
    if (number.isEmpty())
        return;
    if (m_ui->PanKontaktView->SearchAndViewKontakt(number))
        m_ui->ActSoftphone->trigger();
    else if (!m_ui->PanKontaktView->settings().kontaktSuchen && !m_contactHintGiven &&
             m_ui->PanKontaktView->hasContactFor(number))
        giveContactHint();
}

// A new user has the lookup off: the first known caller tells where it is switched on.
void TCallWindowForm::giveContactHint() {
    m_contactHintGiven = true;
    m_ui->LabKontaktHinweis->setText(
        QStringLiteral("Der Anrufer ist in Ihren Kontakten. Damit er bei Anrufen angezeigt wird, "
                       "schalten Sie „Kontakt suchen und anzeigen“ ein: Einstellungen, Seite "
                       "„User Settings“, Reiter „Eigenschaften“."));
    m_ui->LabKontaktHinweis->setToolTip(m_ui->LabKontaktHinweis->text());
    m_ui->LabKontaktHinweis->show();
}

void TCallWindowForm::presentCallEnd(const DeviceLink* link, bool incoming) {
    if (incoming) {
        // Back to the device the user chose.
        if (link->kind() == LinkKind::Sip && !m_ui->SBSecondDevice->isChecked())
            SwitchDeviceControls(m_ui->SBFirstDevice->text());
        else if (link->kind() == LinkKind::Tapi && !m_ui->SBFirstDevice->isChecked())
            SwitchDeviceControls(QStringLiteral("SIP"));
    }
    ResetKontaktView();
}

// Back to the call list once the call's page is no longer needed: after a shown contact, and
// from the "Softphone" page also when no contact was looked up, unless another call still
// runs there.
void TCallWindowForm::ResetKontaktView() {
    const bool contactShown = m_ui->PanKontaktView->ResetKontaktView();
    if (!m_ui->PanKontaktView->settings().backToCallLog)
        return;
    const bool onCallPage = m_ui->PCClient->currentWidget() == m_ui->TSSoftphone;
    if (contactShown || (onCallPage && !anyCallInProgress()))
        m_ui->ActHome->trigger();
}

} // namespace qvn

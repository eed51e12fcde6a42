// What the colleague network asks of the call window, and the alarms the user raises in it.
#include "callwindow/CallWindowUi.h"
#include "callwindow/FloatingPages.h"
#include "callwindow/TCallWindowForm.h"

#include <QAction>
#include <QTabWidget>
#include <QToolButton>

namespace qvn {

void TCallWindowForm::connectAlarmActions() {
    const QList<std::pair<QAction*, AlarmKind>> alarms = {
        {m_ui->ActionAlarmHilfe, AlarmKind::Hilfe},
        {m_ui->ActionAlarmFeuer, AlarmKind::Feuer},
        {m_ui->ActionAlarmPolizei, AlarmKind::Polizei},
        {m_ui->ActionAlarmAmok, AlarmKind::Amok}};
    // `kind` is captured by value, because the loop variables are gone by the time an action is
    // triggered.
    for (const auto& [action, kind] : alarms)
        connect(action, &QAction::triggered, this, [this, kind] { Q_EMIT alarmRequested(kind); });
    connect(m_ui->ActionAlarmLog, &QAction::triggered, this, &TCallWindowForm::alarmLogRequested);
}

void TCallWindowForm::dockPage(QWidget* page, const QString& caption) {
    QTabWidget* pages = m_ui->PCClient;
    // A page that is already a tab is left alone, so docking twice does no harm.
    if (pages->indexOf(page) >= 0)
        return;
    // addTab appends at the end, so the remembered index still names the same page afterwards and
    // the user's page stays in front.
    const int shown = pages->currentIndex();
    page->setWindowFlag(Qt::Tool, false);
    pages->addTab(page, caption);
    m_floatingPages->allow(page);
    pages->setCurrentIndex(shown);
}

void TCallWindowForm::setPresenceShown(bool shown) {
    m_ui->ActTethering->setVisible(shown);
}

void TCallWindowForm::showPresencePage() {
    m_ui->ActTethering->trigger();
}

void TCallWindowForm::setAlarmsShown(bool shown) {
    m_ui->CatMenuAlarme->setVisible(shown);
}

bool TCallWindowForm::alarmsShown() const {
    // isHidden asks whether the menu itself was hidden; isVisible would also be false while the
    // window is not on the screen.
    return !m_ui->CatMenuAlarme->isHidden();
}

bool TCallWindowForm::onThePhone() const {
    // Once bindButtons has run, the hang-up button takes its enabling from the bound device's
    // HangUpAction, so the answer concerns the device the buttons are bound to at the moment.
    return m_ui->ButAuflegen->isEnabled();
}

} // namespace qvn
